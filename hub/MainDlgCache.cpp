// The pre-alarm cache's wiring: its messages and the recorder, log and messages it reports through.
// What it decides is PreAlarmCache's.
#include "core/AppPath.h"
#include "hub/MainDlg.h"

// Connects the pre-alarm cache to the recorder, the timers and the alert engine, and passes the
// cache's messages on to it. Segments are named, started, ended and waited for through the
// callbacks, which hold the hub by pointer and its recorder by reference, so both must outlive
// them. A finished merge comes back in steps: mergeEnded posts UWM_ALERT_VIDEO_READY,
// OnAlertVideoReady calls m_cache.MergeEnded, and deliverMerged hands the clip to the alert
// engine.
PreAlarmCache::Host PreAlarmCacheHostOf(CMainDlg& hub) {
    CMainDlg* d = &hub;
    CRecorder& recorder = d->m_recording.Recorder();
    PreAlarmCache::Host host;
    host.log = [d](const std::string& line) { d->AddLog(line); };
    host.camera = [d](int slot) { return d->CameraOfSlot(slot); };
    host.nameSegment = [d, &recorder](int slot) {
        // Made in its own statement so that the writer's name time is read after MakeName has run.
        std::string name = d->m_recording.MakeName(slot, RecordPurpose::Cache);
        return std::make_pair(std::move(name), recorder.Writer(RecordPurpose::Cache, slot).GetNameTime());
    };
    host.startSegment = [d](int slot, const std::string& path) {
        return d->StartAlertRecording("cache", slot, d->m_state.slotCamera[slot], path) == 1;
    };
    host.recording = [&recorder](RecordPurpose purpose, int slot) {
        return recorder.Current(purpose, slot) != 0;
    };
    host.endSegment = [&recorder](int slot, std::function<void(bool whole, bool created)> closed) {
        auto closing = recorder.End(RecordPurpose::Cache, slot);
        // Without a callback the segment just ends. Otherwise the lambda keeps its own share of
        // the close, so Created can still be asked when it runs. A result of 0 or more counts as
        // whole, a negative one does not.
        if (closed)
            recorder.AfterClose(closing, [closing, closed = std::move(closed)](int result) {
                closed(result >= 0, closing->Created());
            });
    };
    host.waitSegment = [&recorder](const std::string& path) { recorder.WaitClosed(path); };
    host.afterSegmentClose = [&recorder](const std::string& path, std::function<void()> then) {
        // If the recorder has no close for this path, then is not called at all; a caller must not
        // rely on it running.
        if (auto close = recorder.Closing(path))
            recorder.AfterClose(close, [then = std::move(then)](int) { then(); });
    };
    host.rotateTimer = [d](bool on) {
        if (on)
            d->m_timers.SetPosting(IDT_CACHE_ROTATE, 100, UWM_CACHE_ROTATE_TICK);
        else
            d->m_timers.Kill(IDT_CACHE_ROTATE);
    };
    // The merge thread posts its report: it never waits for the UI thread, which may be joining it.
    host.mergeEnded = [d](int kind, int slot) {
        d->PostMessage(UWM_ALERT_VIDEO_READY, static_cast<uint64_t>(kind), slot);
    };
    host.deliverMerged = [d](int slot, RecordPurpose purpose) {
        d->m_alertEngine.DeliverMergedClip(slot, purpose);
    };
    host.cacheFolder = [] { return ProgramFolderNoSlash() + "/Cache"; };
    return host;
}

int64_t CMainDlg::OnStartCacheRecording(uint64_t, int64_t) {
    StartCacheRecording();
    return kHubDone;
}

void CMainDlg::StartCacheRecording() {
    m_cache.Start();
}

int64_t CMainDlg::OnCacheRotateTick(uint64_t, int64_t) {
    RotateCacheSegments();
    return kHubDone;
}

void CMainDlg::RotateCacheSegments() {
    m_cache.Rotate();
}

int64_t CMainDlg::OnClearCameraCache(uint64_t, int64_t lParam) {
    const auto& cams = m_store.m_sysData.m_cameras;
    if (lParam < 0 || lParam >= static_cast<int64_t>(cams.size()))
        return Refuse("the camera whose cache to clear", lParam);
    // lParam is a camera index, so its slot is looked up first. With slotCamera 2, 0, 1 and lParam
    // 1, slot 2 is cleared. A camera that no slot shows has nothing to clear and is still answered
    // as done.
    for (int s = 0; s < kSlotCount; ++s) {
        if (m_state.slotCamera[s] != lParam) continue;
        m_cache.ClearSlot(s);
        break;
    }
    return kHubDone;
}

int64_t CMainDlg::OnAlertVideoReady(uint64_t wParam, int64_t lParam) {
    if (!IsSlot(lParam)) return Refuse("the slot of a merged video", lParam);
    // Every merge of the slot that has ended is joined; alert clips are delivered once more.
    m_cache.MergeEnded(static_cast<int>(lParam));
    // The kind posted by mergeEnded changes only this answer; the cache has handled the ended
    // merge even when it is 0.
    return wParam == 0 ? kHubRefused : kHubDone;
}
