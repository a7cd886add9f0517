#include "engine/cache/CacheSegmentList.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

CCacheSegmentList::CCacheSegmentList() : m_delete(DeleteFile) {}

// A segment that is already gone is no fault: the codec change or the user may have removed it.
void CCacheSegmentList::DeleteFile(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

void CCacheSegmentList::Append(std::string path, int64_t second, SteadyTime begun) {
    // A name seen again (the clock or the local time went back) is a new file under the old name:
    // the old entry must not delete it later.
    std::erase_if(m_segments, [&](const CacheSegment& seg) { return seg.path == path; });
    m_segments.push_back({std::move(path), second, begun});
}

CachedWindow CCacheSegmentList::WindowBefore(SteadyTime current, int seconds) const {
    using namespace std::chrono_literals;
    // A clock step cuts the segment it falls in short (its wall second ends at once); time, not
    // a count of segments, says which cover the seconds wanted.
    const SteadyTime threshold = current - std::chrono::seconds(seconds) + 500ms;
    CachedWindow window{current, current};
    SteadyTime next = current;
    // The list is in the order the segments began.
    for (auto seg = m_segments.rbegin(); seg != m_segments.rend(); ++seg) {
        if (seg->begun >= current) continue;
        if (std::min(next, seg->begun + 2s) <= threshold) break;
        window.from = seg->begun;
        next = seg->begun;
    }
    return window;
}

std::vector<std::string> CCacheSegmentList::FilesIn(const CachedWindow& window) const {
    std::vector<std::string> files;
    for (const CacheSegment& seg : m_segments)
        if (window.Holds(seg.begun)) files.push_back(seg.path);
    return files;
}

int CCacheSegmentList::Prune(int keep, const std::vector<CachedWindow>& pending) {
    keep = std::max(keep, 0);
    if (static_cast<int>(m_segments.size()) <= keep) return 0;
    const size_t older = m_segments.size() - static_cast<size_t>(keep);
    std::vector<CacheSegment> kept;
    kept.reserve(m_segments.size());
    int dropped = 0;
    for (size_t i = 0; i < m_segments.size(); ++i) {
        CacheSegment& seg = m_segments[i];
        const bool held = std::any_of(pending.begin(), pending.end(),
                                      [&](const CachedWindow& w) { return w.Holds(seg.begun); });
        if (i >= older || held) {
            kept.push_back(std::move(seg));
            continue;
        }
        m_delete(seg.path);
        ++dropped;
    }
    m_segments = std::move(kept);
    return dropped;
}

void CCacheSegmentList::Clear() {
    for (const CacheSegment& seg : m_segments) m_delete(seg.path);
    m_segments.clear();
}
