// The pre-alarm cache: one-second segments per camera, the newest kept, and the merge threads that
// put the cached seconds in front of a finished recording.
#include <algorithm>
#include <chrono>

#include "core/AppPath.h"
#include "engine/cache/CacheLeftovers.h"
#include "engine/cache/MergeNote.h"
#include "engine/recording/VideoFileName.h"
#include "hub/MainDlg.h"
#include "platform/app/Clock.h"

namespace {

// How long the exit waits for running merges before it stops them, when the exit has no bound;
// with one, the merges end this long before it, so that what they leave is cleared in time.
constexpr std::chrono::seconds kMergeJoinLimit{60};
constexpr std::chrono::seconds kMergeExitMargin{2};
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

}  // namespace

const std::vector<CacheSegment>& CMainDlg::CacheSegments(int slot) const {
    static const std::vector<CacheSegment> none;
    return IsSlot(slot) ? m_slotCacheSegments[static_cast<size_t>(slot)].Segments() : none;
}

bool CMainDlg::CacheSegmentListed(const std::string& path) const {
    return std::any_of(m_slotCacheSegments.begin(), m_slotCacheSegments.end(), [&](const auto& list) {
        return std::any_of(list.Segments().begin(), list.Segments().end(),
                           [&](const CacheSegment& seg) { return seg.path == path; });
    });
}

bool CMainDlg::MergePending(int slot) const {
    return IsSlot(slot) && m_slotMergePending[static_cast<size_t>(slot)] == 1;
}

void CMainDlg::RemoveCacheLeftoversAtStart() {
    const CacheLeftovers removed =
        RemoveCacheLeftovers(ProgramFolderNoSlash() + "/Cache", m_store.m_sysData.m_general.m_strVideoFolder,
                             [this](const std::string& line) { AddLog(line); });
    for (const AviRepair& repair : removed.repairs) AddLog(AviRepairLine(repair));
    for (const CutMerge& cut : removed.cutMerges) {
        const std::string merge =
            "The merge of the cached video into the file " + cut.clip + " that the last run cut short ";
        if (cut.outcome == MergeOutcome::Merged)
            AddLog(merge + "is finished.");
        else if (cut.outcome == MergeOutcome::NothingCached)
            AddLog(merge + "found no cached video left; the file stays as recorded.");
        else if (!cut.kept.empty())
            AddLog(merge + "cannot be finished; the cached video is kept as the file " + cut.kept + ".");
        else
            AddLog(merge + "cannot be finished, nor its cached video kept.");
    }
    for (const std::string& merged : removed.merged)
        AddLog("The merged file " + merged + " of a merge the last exit cut short is removed; its clip " +
               "stays as recorded.");
    if (removed.segments > 0)
        AddLog("The cached video files the last run left are removed: " + std::to_string(removed.segments) +
               " files, " + std::to_string((removed.segmentBytes + 999999) / 1000000) + " MB.");
}

int64_t CMainDlg::OnStartCacheRecording(uint64_t, int64_t) {
    StartCacheRecording();
    return kHubDone;
}

void CMainDlg::StartCacheRecording() {
    for (int s = 0; s < kSlotCount; ++s) {
        const CCameraData* cam = CameraOfSlot(s);
        if (!cam || m_slotCacheRecording[static_cast<size_t>(s)] == 1 || !WantsCache(*cam)) continue;
        PruneCacheSegments(s, PreEventSeconds(*cam));
        StartCacheSegment(s);
        // Set whatever the start gave: the next rotation tries again.
        m_slotCacheRecording[static_cast<size_t>(s)] = 1;
        SetHubTimer(IDT_CACHE_ROTATE, 100, UWM_CACHE_ROTATE_TICK);
    }
    if (std::none_of(m_slotCacheRecording.begin(), m_slotCacheRecording.end(),
                     [](int on) { return on == 1; }))
        m_timers.Kill(IDT_CACHE_ROTATE);
}

void CMainDlg::StartCacheSegment(int slot) {
    const auto i = static_cast<size_t>(slot);
    const std::string name = MakeRecordingName(slot, RecordPurpose::Cache);
    const int64_t second = m_recorder.Writer(RecordPurpose::Cache, slot).GetNameTime();
    m_slotCacheSegmentStart[i] = second;
    m_slotCacheSegmentBegun[i] = m_cacheClock();
    if (StartAlertRecording("cache", slot, m_state.slotCamera[slot], name) == 1)
        m_slotCacheSegments[i].Append(name, second, m_slotCacheSegmentBegun[i]);
    else
        CacheFailed(slot, second, false);
}

// A cache that cannot write goes on trying every second, so the clips after the disk recovers
// get their seconds again; the log says once that it failed and once that it records again.
void CMainDlg::CacheFailed(int slot, int64_t second, bool created) {
    const auto i = static_cast<size_t>(slot);
    const bool logged = m_slotCacheFailing[i] == 1;
    m_slotCacheFailedSecond[i] = logged ? std::max(m_slotCacheFailedSecond[i], second) : second;
    if (logged) return;
    m_slotCacheFailing[i] = 1;
    AddLog((created ? "Stop recording the cache video of the camera - "
                    : "Start to record the cache video of the camera - ") +
           CameraNameOfSlot(slot) + " failed.");
}

void CMainDlg::CacheRecovered(int slot, int64_t second) {
    const auto i = static_cast<size_t>(slot);
    if (m_slotCacheFailing[i] != 1 || second <= m_slotCacheFailedSecond[i]) return;
    m_slotCacheFailing[i] = 0;
    AddLog("Recording the cache video of the camera - " + CameraNameOfSlot(slot) + " again.");
}

void CMainDlg::SetRecordFileOpener(RecordPurpose purpose, const FileOpener& opener) {
    m_recorder.SetFileOpener(purpose, opener);
}

int64_t CMainDlg::OnCacheRotateTick(uint64_t, int64_t) {
    RotateCacheSegments();
    return kHubDone;
}

void CMainDlg::RotateCacheSegments() {
    const int64_t now = NowSeconds();
    for (int s = 0; s < kSlotCount; ++s) {
        const auto i = static_cast<size_t>(s);
        if (m_slotCacheRecording[i] != 1) continue;
        const CCameraData* cam = CameraOfSlot(s);
        if (cam && now == m_slotCacheSegmentStart[i]) continue;  // a segment covers one calendar second
        // A segment that failed was ended when it failed: one still running recorded its second.
        if (m_recorder.Current(RecordPurpose::Cache, s) != 0) {
            // The next segment starts now; this one is finished off this thread.
            auto closing = m_recorder.End(RecordPurpose::Cache, s);
            m_recorder.AfterClose(closing,
                                  [this, s, closing, second = m_slotCacheSegmentStart[i]](int closed) {
                                      if (closed >= 0)
                                          CacheRecovered(s, second);
                                      else
                                          CacheFailed(s, second, closing->Created());
                                  });
        }
        if (cam && WantsCache(*cam)) {
            StartCacheSegment(s);
            PruneCacheSegments(s, PreEventSeconds(*cam) + 1);
        } else {
            // The camera no longer asks for it, or the slot lost its camera: the cache stops.
            m_slotCacheRecording[i] = 0;
            m_slotCacheFailing[i] = 0;
            PruneCacheSegments(s, cam ? PreEventSeconds(*cam) : 0);  // none being recorded: the newest N
        }
    }
    if (std::none_of(m_slotCacheRecording.begin(), m_slotCacheRecording.end(),
                     [](int on) { return on == 1; }))
        m_timers.Kill(IDT_CACHE_ROTATE);
}

void CMainDlg::PruneCacheSegments(int slot, int keep) {
    m_slotCacheSegments[static_cast<size_t>(slot)].Prune(keep, PendingCacheWindows(slot));
}

std::vector<CachedWindow> CMainDlg::PendingCacheWindows(int slot) {
    std::vector<CachedWindow> windows;
    for (const auto& merge : m_mergeThreads)
        if (merge->Slot() == slot) windows.push_back(merge->Window());
    // A recording that will merge when it ends needs the seconds before its start, and one that
    // starts now those before now, however many segments a clock step cut them into.
    if (const CCameraData* cam = CameraOfSlot(slot)) {
        for (RecordPurpose p : kRecordPurposes)
            if (MergesPurpose(*cam, p) && m_recorder.Current(p, slot) != 0)
                windows.push_back(m_cachedWindows[static_cast<size_t>(p)][static_cast<size_t>(slot)]);
        windows.push_back(CachedWindowNow(slot));
    }
    return windows;
}

// The seconds before a recording are picked by the clock that does not step: after the wall clock
// is set back or forward, the segments named by the old time are still the seconds just before.
CachedWindow CMainDlg::CachedWindowNow(int slot) const {
    const auto i = static_cast<size_t>(slot);
    const CCameraData* cam = CameraOfSlot(slot);
    const SteadyTime now = m_cacheClock();
    if (!cam) return {now, now};
    // The segment being recorded now is the recording's own time, not before it.
    const SteadyTime current = m_slotCacheRecording[i] == 1 ? m_slotCacheSegmentBegun[i] : now;
    return m_slotCacheSegments[i].WindowBefore(current, PreEventSeconds(*cam));
}

void CMainDlg::FixCachedWindow(RecordPurpose purpose, int slot) {
    const CCameraData* cam = CameraOfSlot(slot);
    const SteadyTime now = m_cacheClock();
    m_cachedWindows[static_cast<size_t>(purpose)][static_cast<size_t>(slot)] =
        cam && purpose != RecordPurpose::Cache && MergesPurpose(*cam, purpose) ? CachedWindowNow(slot)
                                                                               : CachedWindow{now, now};
}

int64_t CMainDlg::OnClearCameraCache(uint64_t, int64_t lParam) {
    const auto& cams = m_store.m_sysData.m_cameras;
    if (lParam < 0 || lParam >= static_cast<int64_t>(cams.size()))
        return Refuse("the camera whose cache to clear", lParam);
    for (int s = 0; s < kSlotCount; ++s) {
        if (m_state.slotCamera[s] != lParam) continue;
        // Segments of the old codec would not merge with the new clips. The segment being
        // recorded goes too, once ended; the next rotation starts a fresh one.
        if (m_recorder.Current(RecordPurpose::Cache, s) != 0) m_recorder.End(RecordPurpose::Cache, s);
        m_slotCacheSegments[static_cast<size_t>(s)].Clear();
        break;
    }
    return kHubDone;
}

int CMainDlg::StartMergeThread(RecordPurpose purpose, int slot, const std::string& clipFile,
                               const CachedWindow& window, std::shared_ptr<const FileClose> clipClose) {
    const CCameraData* cam = CameraOfSlot(slot);
    if (!IsSlot(slot) || !cam || clipFile.empty()) {
        if (IsSlot(slot)) UpdateMergePending(slot);
        return 0;
    }
    CAviMergeThread::Params params;
    params.slot = slot;
    params.purpose = purpose == RecordPurpose::Manual ? "" : PurposeKey(purpose);
    params.preSeconds = PreEventSeconds(*cam);
    params.window = window;
    params.job.clipFile = clipFile;
    params.job.segmentFiles = m_slotCacheSegments[static_cast<size_t>(slot)].FilesIn(window);
    params.job.indexFile = MergeIndexPath(clipFile, ProgramFolderNoSlash() + "/Cache");
    params.noteFile = MergeNotePath(clipFile, ProgramFolderNoSlash() + "/Cache");
    params.job.opener = m_mergeOpener;
    if (clipClose) params.job.clipFinished = [clipClose] { return clipClose->Wait(); };
    // A segment ended a moment ago may still be finishing. The merges end before the recorder goes.
    params.job.segmentFinished = [this](const std::string& path) { m_recorder.WaitClosed(path); };

    // The thread posts its report: it never waits for the UI thread, which may be joining it.
    auto merge = std::make_unique<CAviMergeThread>(
        std::move(params), [this](const std::string& line) { AddLog(line); },
        [this](int kind, int s) { PostMessage(UWM_ALERT_VIDEO_READY, static_cast<uint64_t>(kind), s); });
    if (!merge->Start()) {
        UpdateMergePending(slot);
        return 0;
    }
    m_mergeThreads.push_back(std::move(merge));
    m_slotMergePending[static_cast<size_t>(slot)] = 1;
    return 1;
}

int64_t CMainDlg::OnAlertVideoReady(uint64_t wParam, int64_t lParam) {
    if (!IsSlot(lParam)) return Refuse("the slot of a merged video", lParam);
    const int s = static_cast<int>(lParam);
    // Every merge of the slot that has ended is joined; alert clips are delivered once more.
    std::vector<std::unique_ptr<CAviMergeThread>> ended;
    for (auto it = m_mergeThreads.begin(); it != m_mergeThreads.end();) {
        if ((*it)->Slot() == s && (*it)->Finished()) {
            ended.push_back(std::move(*it));
            it = m_mergeThreads.erase(it);
        } else {
            ++it;
        }
    }
    UpdateMergePending(s);
    for (const auto& merge : ended) {
        merge->Join();
        const auto outcome = merge->Outcome();
        const auto purpose = PurposeOfKey(merge->Purpose());
        if ((outcome == MergeOutcome::Merged || outcome == MergeOutcome::NothingCached) && purpose &&
            *purpose != RecordPurpose::Cache && *purpose != RecordPurpose::Manual)
            DeliverMergedClip(s, *purpose);
    }
    return wParam == 0 ? kHubRefused : kHubDone;
}

void CMainDlg::MergeAlertClip(RecordPurpose purpose, int slot, std::shared_ptr<const FileClose> clipClose) {
    const CCameraData* cam = CameraOfSlot(slot);
    if (!cam || !MergesPurpose(*cam, purpose)) return;
    const CAviVfwWriter& writer = m_recorder.Writer(purpose, slot);
    const int started = StartMergeThread(
        purpose, slot, writer.GetFileName(),
        m_cachedWindows[static_cast<size_t>(purpose)][static_cast<size_t>(slot)], std::move(clipClose));
    if (started != 1) AddLog("Failed to merge the cached video into the file " + writer.GetFileName() + ".");
}

void CMainDlg::UpdateMergePending(int slot) {
    bool pending = std::any_of(m_mergeThreads.begin(), m_mergeThreads.end(),
                               [slot](const auto& merge) { return merge->Slot() == slot; });
    if (const CCameraData* cam = CameraOfSlot(slot))
        for (RecordPurpose p : kRecordPurposes)
            pending |= MergesPurpose(*cam, p) && m_recorder.Current(p, slot) != 0;
    m_slotMergePending[static_cast<size_t>(slot)] = pending ? 1 : 0;
}

void CMainDlg::StopCacheAndMerges() {
    using Clock = BootClock;
    // The merges read the segments: they end before the segments go, and within the exit's bound.
    const auto deadline = ExitDeadline(kMergeJoinLimit, kMergeExitMargin);
    const auto until = [](Clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::max(Clock::duration::zero(), t - Clock::now()));
    };
    bool logged = false;
    for (auto& merge : m_mergeThreads) {
        if (!merge->WaitFinished(until(deadline))) {
            merge->RequestStop();
            AddLog("The merge of the cached video into the file " + merge->ClipFile() +
                   " did not end in time; the next start finishes it.");
        }
        logged = true;
    }
    // A merge that gave up has removed its files but its note; one its disk still holds is joined
    // last of all. Their cached seconds stay for the next start, which does them from the notes.
    std::vector<std::vector<CachedWindow>> cut(kSlotCount);
    const auto stopped = Clock::now() + kMergeStopWait;
    std::erase_if(m_mergeThreads, [&](const auto& merge) {
        const bool finished = merge->WaitFinished(until(stopped));
        if (!finished || merge->Outcome() == MergeOutcome::Stopped)
            cut[static_cast<size_t>(merge->Slot())].push_back(merge->Window());
        if (finished) merge->Join();
        return finished;
    });
    for (int s = 0; s < kSlotCount; ++s) {
        const auto i = static_cast<size_t>(s);
        m_slotCacheRecording[i] = 0;
        m_slotCacheFailing[i] = 0;
        m_slotMergePending[i] = 0;
        m_slotCacheSegments[i].Prune(0, cut[i]);
    }
    // The log was saved before the recordings ended; what the merges said is saved too.
    if (logged && m_store.m_sysData.m_general.m_bNoLogSaveOnExit != 1) SaveLog();
}
