#include "engine/cache/PreAlarmCache.h"

#include <algorithm>

#include "engine/cache/CacheLeftovers.h"
#include "engine/cache/ClipMerge.h"
#include "engine/cache/MergeNote.h"

namespace {

// How long a stopped merge may take to give up; one held longer by its disk is left to the bound.
constexpr std::chrono::seconds kMergeStopWait{1};

bool WantsCache(const CCameraData& cam) {
    return cam.m_bCacheForMotion == 1 || cam.m_bCacheForPeriod == 1 || cam.m_bCacheForScheduler == 1 ||
           cam.m_bCacheForButtons == 1;
}

// N, held to the range the settings allow, so a damaged settings file cannot ask for years.
int PreEventSeconds(const CCameraData& cam) {
    return std::clamp(cam.m_nPreEventSeconds, 1, 15);
}

// Whether recordings of `purpose` get the cached seconds in front of them.
bool MergesPurpose(const CCameraData& cam, RecordPurpose purpose) {
    switch (purpose) {
        case RecordPurpose::Manual:
            return cam.m_bCacheForButtons == 1;
        case RecordPurpose::Motion:
            return cam.m_bCacheForMotion == 1;
        case RecordPurpose::Period:
            return cam.m_bCacheForPeriod == 1;
        case RecordPurpose::Scheduler:
            return cam.m_bCacheForScheduler == 1;
        case RecordPurpose::Cache:
            break;
    }
    return false;
}

size_t At(int slot) {
    return static_cast<size_t>(slot);
}

}  // namespace

PreAlarmCache::PreAlarmCache(Tables tables, Host host) : m_tables(tables), m_host(std::move(host)) {
    if (!m_host.afterSegmentClose) return;
    for (auto& segments : m_tables.segments)
        segments.SetDeleter([this](const std::string& path) {
            CCacheSegmentList::DeleteFile(path);
            // A segment ended a moment ago may not even be created yet: it goes again once its
            // close has run, unless a new segment of the same name was begun meanwhile.
            m_host.afterSegmentClose(path, [this, path] {
                if (!Listed(path)) CCacheSegmentList::DeleteFile(path);
            });
        });
}

PreAlarmCache::~PreAlarmCache() = default;

void PreAlarmCache::Start() {
    for (int s = 0; s < kSlotCount; ++s) {
        const CCameraData* cam = m_host.camera(s);
        if (!cam || m_tables.recording[At(s)] == 1 || !WantsCache(*cam)) continue;
        Prune(s, PreEventSeconds(*cam));
        StartSegment(s);
        // Set whatever the start gave: the next rotation tries again.
        m_tables.recording[At(s)] = 1;
        m_host.rotateTimer(true);
    }
    KillTimerWhenIdle();
}

void PreAlarmCache::StartSegment(int slot) {
    const auto i = At(slot);
    const auto [name, second] = m_host.nameSegment(slot);
    m_tables.segmentStart[i] = second;
    m_segmentBegun[i] = m_clock();
    if (m_host.startSegment(slot, name))
        m_tables.segments[i].Append(name, second, m_segmentBegun[i]);
    else
        SegmentFailed(slot, second, false);
}

// A cache that cannot write goes on trying every second, so the clips after the disk recovers
// get their seconds again; the log says once that it failed and once that it records again.
void PreAlarmCache::SegmentFailed(int slot, int64_t second, bool created) {
    const auto i = At(slot);
    const bool logged = m_failing[i] == 1;
    m_failedSecond[i] = logged ? std::max(m_failedSecond[i], second) : second;
    if (logged) return;
    m_failing[i] = 1;
    const CCameraData* cam = m_host.camera(slot);
    m_host.log((created ? "Stop recording the cache video of the camera - "
                        : "Start to record the cache video of the camera - ") +
               (cam ? cam->m_strName : std::string()) + " failed.");
}

void PreAlarmCache::SegmentRecorded(int slot, int64_t second) {
    const auto i = At(slot);
    if (m_failing[i] != 1 || second <= m_failedSecond[i]) return;
    m_failing[i] = 0;
    const CCameraData* cam = m_host.camera(slot);
    m_host.log("Recording the cache video of the camera - " + (cam ? cam->m_strName : std::string()) +
               " again.");
}

void PreAlarmCache::Rotate() {
    const int64_t now = NowSeconds();
    for (int s = 0; s < kSlotCount; ++s) {
        const auto i = At(s);
        if (m_tables.recording[i] != 1) continue;
        const CCameraData* cam = m_host.camera(s);
        if (cam && now == m_tables.segmentStart[i]) continue;  // a segment covers one calendar second
        // A segment that failed was ended when it failed: one still running recorded its second.
        if (m_host.recording(RecordPurpose::Cache, s)) {
            // The next segment starts now; this one is finished off this thread.
            m_host.endSegment(s, [this, s, second = m_tables.segmentStart[i]](bool whole, bool created) {
                if (whole)
                    SegmentRecorded(s, second);
                else
                    SegmentFailed(s, second, created);
            });
        }
        if (cam && WantsCache(*cam)) {
            StartSegment(s);
            Prune(s, PreEventSeconds(*cam) + 1);
        } else {
            // The camera no longer asks for it, or the slot lost its camera: the cache stops.
            m_tables.recording[i] = 0;
            m_failing[i] = 0;
            Prune(s, cam ? PreEventSeconds(*cam) : 0);  // none being recorded: the newest N
        }
    }
    KillTimerWhenIdle();
}

void PreAlarmCache::KillTimerWhenIdle() {
    if (std::none_of(m_tables.recording.begin(), m_tables.recording.end(), [](int on) { return on == 1; }))
        m_host.rotateTimer(false);
}

void PreAlarmCache::StopSlot(int slot) {
    const auto i = At(slot);
    if (m_tables.recording[i] == 1) {
        m_host.endSegment(slot, {});
        m_tables.recording[i] = 0;
        m_failing[i] = 0;
    }
    // The old camera's seconds are never merged into another's clip: only its own merges still
    // running keep theirs, not the windows its camera would give a recording beginning now.
    m_tables.segments[At(slot)].Prune(0, MergeWindows(slot));
}

void PreAlarmCache::ClearSlot(int slot) {
    // Segments of the old codec would not merge with the new clips. The segment being recorded
    // goes too, once ended; the next rotation starts a fresh one.
    if (m_host.recording(RecordPurpose::Cache, slot)) m_host.endSegment(slot, {});
    m_tables.segments[At(slot)].Clear();
}

void PreAlarmCache::Prune(int slot, int keep) {
    m_tables.segments[At(slot)].Prune(keep, PendingWindows(slot));
}

std::vector<CachedWindow> PreAlarmCache::MergeWindows(int slot) const {
    std::vector<CachedWindow> windows;
    for (const auto& merge : m_merges)
        if (merge->Slot() == slot) windows.push_back(merge->Window());
    return windows;
}

std::vector<CachedWindow> PreAlarmCache::PendingWindows(int slot) const {
    std::vector<CachedWindow> windows = MergeWindows(slot);
    // A recording that will merge when it ends needs the seconds before its start, and one that
    // starts now those before now, however many segments a clock step cut them into.
    if (const CCameraData* cam = m_host.camera(slot)) {
        for (RecordPurpose p : kRecordPurposes)
            if (MergesPurpose(*cam, p) && m_host.recording(p, slot)) windows.push_back(Window(p, slot));
        windows.push_back(WindowNow(slot));
    }
    return windows;
}

const std::vector<CacheSegment>& PreAlarmCache::Segments(int slot) const {
    static const std::vector<CacheSegment> none;
    return IsSlot(slot) ? m_tables.segments[At(slot)].Segments() : none;
}

bool PreAlarmCache::Listed(const std::string& path) const {
    return std::any_of(m_tables.segments.begin(), m_tables.segments.end(), [&](const auto& list) {
        return std::any_of(list.Segments().begin(), list.Segments().end(),
                           [&](const CacheSegment& seg) { return seg.path == path; });
    });
}

// The seconds before a recording are picked by the clock that does not step: after the wall clock
// is set back or forward, the segments named by the old time are still the seconds just before.
CachedWindow PreAlarmCache::WindowNow(int slot) const {
    const auto i = At(slot);
    const CCameraData* cam = m_host.camera(slot);
    const SteadyTime now = m_clock();
    if (!cam) return {now, now};
    // The segment being recorded now is the recording's own time, not before it.
    const SteadyTime current = m_tables.recording[i] == 1 ? m_segmentBegun[i] : now;
    return m_tables.segments[i].WindowBefore(current, PreEventSeconds(*cam));
}

void PreAlarmCache::FixWindow(RecordPurpose purpose, int slot) {
    const CCameraData* cam = m_host.camera(slot);
    const SteadyTime now = m_clock();
    m_windows[At(static_cast<int>(purpose))][At(slot)] =
        cam && purpose != RecordPurpose::Cache && MergesPurpose(*cam, purpose) ? WindowNow(slot)
                                                                               : CachedWindow{now, now};
}

const CachedWindow& PreAlarmCache::Window(RecordPurpose purpose, int slot) const {
    return m_windows[At(static_cast<int>(purpose))][At(slot)];
}

int PreAlarmCache::StartMerge(RecordPurpose purpose, int slot, const std::string& clipFile,
                              const CachedWindow& window, std::shared_ptr<const FileClose> clipClose) {
    const CCameraData* cam = m_host.camera(slot);
    if (!IsSlot(slot) || !cam || clipFile.empty()) {
        if (IsSlot(slot)) UpdateMergePending(slot);
        return 0;
    }
    const std::string cacheFolder = m_host.cacheFolder();
    CAviMergeThread::Params params;
    params.slot = slot;
    params.purpose = purpose == RecordPurpose::Manual ? "" : PurposeKey(purpose);
    params.preSeconds = PreEventSeconds(*cam);
    params.window = window;
    params.job.clipFile = clipFile;
    params.job.segmentFiles = m_tables.segments[At(slot)].FilesIn(window);
    params.job.indexFile = MergeIndexPath(clipFile, cacheFolder);
    params.noteFile = MergeNotePath(clipFile, cacheFolder);
    params.job.opener = m_mergeOpener;
    if (clipClose) params.job.clipFinished = [clipClose] { return clipClose->Wait(); };
    // A segment ended a moment ago may still be finishing. The merges end before the recorder goes.
    params.job.segmentFinished = m_host.waitSegment;

    auto merge = std::make_unique<CAviMergeThread>(std::move(params), m_host.log, m_host.mergeEnded);
    if (!merge->Start()) {
        UpdateMergePending(slot);
        return 0;
    }
    m_merges.push_back(std::move(merge));
    m_tables.mergePending[At(slot)] = 1;
    return 1;
}

void PreAlarmCache::MergeAlertClip(RecordPurpose purpose, int slot, const std::string& clipFile,
                                   std::shared_ptr<const FileClose> clipClose) {
    const CCameraData* cam = m_host.camera(slot);
    if (!cam || !MergesPurpose(*cam, purpose)) return;
    if (StartMerge(purpose, slot, clipFile, Window(purpose, slot), std::move(clipClose)) != 1)
        m_host.log("Failed to merge the cached video into the file " + clipFile + ".");
}

void PreAlarmCache::MergeEnded(int slot) {
    std::vector<std::unique_ptr<CAviMergeThread>> ended;
    for (auto it = m_merges.begin(); it != m_merges.end();) {
        if ((*it)->Slot() == slot && (*it)->Finished()) {
            ended.push_back(std::move(*it));
            it = m_merges.erase(it);
        } else {
            ++it;
        }
    }
    UpdateMergePending(slot);
    for (const auto& merge : ended) {
        merge->Join();
        const auto outcome = merge->Outcome();
        const auto purpose = PurposeOfKey(merge->Purpose());
        if ((outcome == MergeOutcome::Merged || outcome == MergeOutcome::NothingCached) && purpose &&
            *purpose != RecordPurpose::Cache && *purpose != RecordPurpose::Manual)
            m_host.deliverMerged(slot, *purpose);
    }
}

void PreAlarmCache::UpdateMergePending(int slot) {
    bool pending = std::any_of(m_merges.begin(), m_merges.end(),
                               [slot](const auto& merge) { return merge->Slot() == slot; });
    if (const CCameraData* cam = m_host.camera(slot))
        for (RecordPurpose p : kRecordPurposes)
            pending |= MergesPurpose(*cam, p) && m_host.recording(p, slot);
    m_tables.mergePending[At(slot)] = pending ? 1 : 0;
}

bool PreAlarmCache::MergePending(int slot) const {
    return IsSlot(slot) && m_tables.mergePending[At(slot)] == 1;
}

std::vector<std::string> PreAlarmCache::FilesOfRunningMerges() const {
    std::vector<std::string> files;
    for (const auto& merge : m_merges)
        if (!merge->Finished())
            files.insert(files.end(), {merge->ClipFile(), MergedTempPath(merge->ClipFile())});
    return files;
}

void PreAlarmCache::RemoveLeftovers(const std::string& videoFolder) {
    const CacheLeftovers removed = RemoveCacheLeftovers(m_host.cacheFolder(), videoFolder, m_host.log);
    for (const AviRepair& repair : removed.repairs) m_host.log(AviRepairLine(repair));
    for (const CutMerge& cut : removed.cutMerges) {
        const std::string merge =
            "The merge of the cached video into the file " + cut.clip + " that the last run cut short ";
        if (cut.outcome == MergeOutcome::Merged)
            m_host.log(merge + "is finished.");
        else if (cut.outcome == MergeOutcome::NothingCached)
            m_host.log(merge + "found no cached video left; the file stays as recorded.");
        else if (!cut.kept.empty())
            m_host.log(merge + "cannot be finished; the cached video is kept as the file " + cut.kept + ".");
        else
            m_host.log(merge + "cannot be finished, nor its cached video kept.");
    }
    for (const std::string& merged : removed.merged)
        m_host.log("The merged file " + merged + " of a merge the last exit cut short is removed; its clip " +
                   "stays as recorded.");
    if (removed.segments > 0)
        m_host.log(
            "The cached video files the last run left are removed: " + std::to_string(removed.segments) +
            " files, " + std::to_string((removed.segmentBytes + 999999) / 1000000) + " MB.");
}

bool PreAlarmCache::Stop(BootClock::time_point deadline) {
    // The merges are threads of their own: their waits are real time, whatever clock picks seconds.
    const auto until = [](BootClock::time_point t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::max(BootClock::duration::zero(), t - BootClock::now()));
    };
    // The merges read the segments: they end before the segments go, and within the exit's bound.
    bool any = false;
    for (auto& merge : m_merges) {
        if (!merge->WaitFinished(until(deadline))) {
            merge->RequestStop();
            m_host.log("The merge of the cached video into the file " + merge->ClipFile() +
                       " did not end in time; the next start finishes it.");
        }
        any = true;
    }
    // A merge that gave up has removed its files but its note; one its disk still holds is joined
    // last of all. Their cached seconds stay for the next start, which does them from the notes.
    std::array<std::vector<CachedWindow>, kSlotCount> cut;
    const auto stopped = BootClock::now() + kMergeStopWait;
    std::erase_if(m_merges, [&](const auto& merge) {
        const bool finished = merge->WaitFinished(until(stopped));
        if (!finished || merge->Outcome() == MergeOutcome::Stopped)
            cut[At(merge->Slot())].push_back(merge->Window());
        if (finished) merge->Join();
        return finished;
    });
    for (int s = 0; s < kSlotCount; ++s) {
        const auto i = At(s);
        m_tables.recording[i] = 0;
        m_failing[i] = 0;
        m_tables.mergePending[i] = 0;
        m_tables.segments[i].Prune(0, cut[i]);
    }
    return any;
}
