#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/app/Clock.h"

// A time of the clock that does not step: the wall clock may be set back or forward
// while the cache records, and what came before a recording is a matter of elapsed time.
using SteadyTime = BootClock::time_point;

// One cached second of a camera: the segment file, the calendar second its name was made from,
// and when it began.
struct CacheSegment {
    std::string path;
    int64_t second = 0;
    SteadyTime begun{};
};

// The cached seconds of one recording: the segments begun from `from` up to `to`, not included.
// Segments in the window of a recording still to be merged outlive pruning.
struct CachedWindow {
    SteadyTime from{};
    SteadyTime to{};
    bool Holds(SteadyTime t) const { return t >= from && t < to; }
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
    void Append(std::string path, int64_t second, SteadyTime begun);
    // Deletes the segments older than the newest `keep`, except those a window of `pending` holds,
    // and forgets them; returns how many were dropped.
    int Prune(int keep, const std::vector<CachedWindow>& pending = {});
    // The window of a recording that begins while the segment begun at `current` is recorded (or
    // at `current` when none is): the segments that end more than half a second into the `seconds`
    // before it. A segment lasts until the next begins, two seconds at most, so one left from
    // before the cache stopped a while is never taken.
    CachedWindow WindowBefore(SteadyTime current, int seconds) const;
    // The files of the segments `window` holds, oldest first.
    std::vector<std::string> FilesIn(const CachedWindow& window) const;
    // Deletes every segment file and empties the list.
    void Clear();

    const std::vector<CacheSegment>& Segments() const { return m_segments; }
    bool Empty() const { return m_segments.empty(); }

private:
    std::vector<CacheSegment> m_segments;
    Deleter m_delete;
};
