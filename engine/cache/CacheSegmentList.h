#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One cached second of a camera: the segment file and the second it was started in.
struct CacheSegment {
    std::string path;
    int64_t second = 0;
};

// The seconds a finished recording still waits to have merged in front of it: first..last, both
// included. Segments in such a range outlive pruning.
struct CachedSecondRange {
    int64_t first = 0;
    int64_t last = -1;
    bool Holds(int64_t second) const { return second >= first && second <= last; }
};

// The pre-alarm cache segments of one display slot, oldest first; the newest one may still be
// recorded. Owns the files it names: pruning and clearing delete them. UI thread.
class CCacheSegmentList {
public:
    // Deletes one segment file; one already gone is no fault.
    using Deleter = std::function<void(const std::string& path)>;
    CCacheSegmentList();
    // Who deletes the files, in place of deleting them at once: a file still being written
    // must go only once its writer is done with it.
    void SetDeleter(Deleter deleter) { m_delete = std::move(deleter); }
    // Deletes `path` now.
    static void DeleteFile(const std::string& path);
    // Adds the newest segment; an older entry of the same file is forgotten.
    void Append(std::string path, int64_t second);
    // Deletes the segments older than the newest `keep`, except those a range of `pending` holds,
    // and forgets them; returns how many were dropped.
    int Prune(int keep, const std::vector<CachedSecondRange>& pending = {});
    // Deletes every segment file and empties the list.
    void Clear();

    const std::vector<CacheSegment>& Segments() const { return m_segments; }
    bool Empty() const { return m_segments.empty(); }

private:
    std::vector<CacheSegment> m_segments;
    Deleter m_delete;
};
