// Connection, fetch tick, pictures coming back, camera cycling.
#include <QImage>
#include <algorithm>
#include <chrono>

#include "platform/app/Clock.h"
#include "platform/app/MessageBox.h"
#include "viewer/CameraList.h"
#include "viewer/GUITabST.h"
#include "viewer/MainDlg.h"
#include "viewer/PaneViewBase.h"

namespace kelview {
namespace {
// A camera's decoded picture as the view paints it (the frame is stored bottom row first).
QImage ToImage(const Frame& f) {
    // The temporary QImage only borrows the bytes of f; the mirrored result owns its pixels, so it
    // may outlive the fetch result.
    return QImage(f.data.data(), f.width, f.height, f.stride, QImage::Format_BGR888).mirrored(false, true);
}

// Clamping to 1..5 keeps the divisor off zero and the period between 1000 and 200 ms; 3 pictures a
// second give 333 ms.
int FetchPeriodMs(const CGeneralData& g) {
    return 1000 / std::clamp(g.m_nFramesPerSecond, 1, 5);
}
}  // namespace

int CMainDlg::GetCameraCount() const {
    return m_state.connected ? static_cast<int>(m_Store.m_sysData.m_vecCameraUrls.size()) : 0;
}

// Slot i takes camera i, so within the list slot and camera numbers are the same, which
// OnPictureArrived relies on when it indexes by camera. With 3 entries slots 0 to 2 get 0 to 2 and
// the others -1.
void CMainDlg::AssignSlots() {
    const size_t entries = m_Store.m_sysData.m_vecCameraUrls.size();
    for (int i = 0; i < kSlots; ++i) m_anSlotCamera[i] = static_cast<size_t>(i) < entries ? i : -1;
}

// With keepList fetching starts at once on the list in hand; otherwise the list is asked for, 0 is
// returned, and OnCameraList finishes the connection later.
int CMainDlg::Connect(bool keepList) {
    const CGeneralData& g = m_Store.m_sysData.m_General;
    if (g.m_strServerAddress.empty() || g.m_strServerAddress == "0.0.0.0") {
        MessageBox(
            "Quarvel Webcam Message",
            "The setting is emtpy.Please click the setting item of the MENU and set the remote lookwright "
            "ip address.");
        return 0;
    }
    if (keepList) return StartFetching();
    if (m_bListPending) return 0;  // the answer is on its way
    const ServerLogin server{g.m_strServerAddress, std::to_string(g.m_nServerPort),
                             g.m_bLogin == 1 ? "true" : "false", g.m_strUserName, g.m_strPassword};
    const int requestNo = ++m_listRequestNo;
    // The reply is queued to the dialog's thread, so OnCameraList runs after m_bListPending is set
    // here, even if the callback fires before Start returns.
    m_bListPending = m_listRequest.Start(server, m_nNetTimeoutMs, [this, requestNo](CameraListReply reply) {
        QMetaObject::invokeMethod(
            this,
            [this, requestNo, r = std::make_shared<CameraListReply>(std::move(reply))] {
                OnCameraList(requestNo, std::move(*r));
            },
            Qt::QueuedConnection);
    });
    return 0;
}

void CMainDlg::OnCameraList(int requestNo, CameraListReply reply) {
    if (requestNo != m_listRequestNo || !m_bListPending) return;  // given up meanwhile
    m_bListPending = false;
    if (!reply.message.empty()) MessageBox(kCameraListBoxTitle, reply.message);
    auto& list = m_Store.m_sysData.m_vecCameraUrls;
    // Emptied before the result is looked at: neither a failed request nor a reply without a list
    // leaves old cameras behind.
    list.clear();
    if (reply.result == -1) {
        // Nothing is left to fetch: no timer, no slots.
        StopFetchTimer();
        m_anSlotCamera.fill(-1);
        m_state.connected = false;
    } else {
        if (reply.list) list = std::move(reply.entries);
        // Counting from now gives each camera the full limit of MarkStalePanes to deliver its
        // first picture.
        m_lastPictureSeen.fill(BootClock::now());
        m_lastPictureAt.fill(NowSeconds());
        m_state.connected = StartFetching() == 1 && m_bTimerRunning;
    }
    AssignViewCameras();
    RefreshView();
}

// Lowering the flag also drops a reply that is already queued: OnCameraList returns when nothing
// is pending.
void CMainDlg::StopListRequest() {
    m_listRequest.Stop();
    m_bListPending = false;
}

// While the timer runs this only assigns the slots again, so a changed picture rate takes effect
// after StopFetchTimer and a new start. A fetcher left from before is kept, along with its
// timeout.
int CMainDlg::StartFetching() {
    const CGeneralData& g = m_Store.m_sysData.m_General;
    AssignSlots();
    if (!m_bTimerRunning) {
        if (!m_fetcher) {
            FetchOptions options;
            options.timeoutMs = m_nNetTimeoutMs;
            m_fetcher = std::make_unique<CameraFetcher>(
                [this](FetchResult r) {
                    QMetaObject::invokeMethod(
                        this,
                        [this, r = std::make_shared<FetchResult>(std::move(r))] { OnPictureArrived(*r); },
                        Qt::QueuedConnection);
                },
                options);
        }
        m_fetchTimer.start(FetchPeriodMs(g));
        m_bTimerRunning = true;
    }
    m_state.connected = m_bTimerRunning;
    return 1;
}

int64_t CMainDlg::OnConnect() {
    Connect(false);
    return 0;
}

int64_t CMainDlg::OnDisconnect() {
    StopListRequest();
    StopFetchTimer();
    StopFetches();
    // A picture queued before the fetcher went can still reach OnPictureArrived, which does not
    // draw it once this is false.
    m_state.connected = false;
    if (m_pSingleView) m_pSingleView->ClearPicture();
    if (CPaneViewBase* view = PaneView()) {
        view->ClearPictures();
        view->AssignCameras(m_state.currentCamera, 0);
    }
    update();
    RefreshView();
    return 0;
}

void CMainDlg::StopFetchTimer() {
    m_fetchTimer.stop();
    m_bTimerRunning = false;
}

void CMainDlg::StopFetches() {
    m_fetcher.reset();  // ends and joins every fetch; nothing more is delivered
}

int64_t CMainDlg::OnFetchTick() {
    if (!m_bTimerRunning || !m_fetcher) return 0;
    // Cycling comes first, so this tick already fetches for the camera it moved to.
    CycleCameras();
    const auto& entries = m_Store.m_sysData.m_vecCameraUrls;
    CPaneViewBase* paneView = PaneView();
    if (!m_pSingleView && !paneView) return 0;
    for (int i = 0; i < kSlots; ++i) {
        const int camera = m_anSlotCamera[i];
        if (camera < 0 || static_cast<size_t>(camera) >= entries.size()) continue;
        FetchResult job;
        job.camera = camera;
        job.record = m_state.recording[i] == 1;
        if (m_pSingleView) {
            // Every camera is fetched, for its recording; only the current one is drawn.
            job.draw = i == m_state.currentCamera;
            job.control = job.draw ? m_pSingleView->CurrentCell() : 0;
            StartFetch(i, std::move(job), 0);
            continue;
        }
        const int pane = paneView->PaneOfSlot(i);
        if (pane >= 0) {
            if (m_anCellActive[pane] == 0) continue;
            job.draw = true;
            job.control = paneView->PaneCell(pane);
            StartFetch(i, std::move(job), pane);
        } else if (job.record) {
            StartFetch(i, std::move(job), -1);  // recorded, not shown
        }
    }
    MarkStalePanes();
    return 0;
}

// A camera is stale after more than five fetch periods without a picture: 1000 ms at 5 a second,
// 5000 ms at 1. The age is measured on m_lastPictureSeen, while the view is given the matching
// NowSeconds value from m_lastPictureAt.
void CMainDlg::MarkStalePanes() {
    const auto now = BootClock::now();
    const auto limit = 5 * std::chrono::milliseconds(FetchPeriodMs(m_Store.m_sysData.m_General));
    auto staleSince = [&](int slot) -> int64_t {
        if (slot < 0 || slot >= kSlots || m_anSlotCamera[slot] == -1) return -1;
        return now - m_lastPictureSeen[slot] > limit ? m_lastPictureAt[slot] : -1;
    };
    if (m_pSingleView) m_pSingleView->SetStale(staleSince(m_state.currentCamera));
    if (CPaneViewBase* view = PaneView())
        for (int k = 0; k < view->PaneCount(); ++k)
            view->SetStale(view->PaneCell(k), staleSince(view->PaneSlot(k)));
}

// Pane -1 stands for a fetch that is not shown, whose failed start is not counted. Only failed
// starts raise the count, and a later success does not lower it.
void CMainDlg::StartFetch(int slot, FetchResult job, int pane) {
    const auto& entries = m_Store.m_sysData.m_vecCameraUrls;
    const bool failed = m_failFetchStarts ||
                        m_fetcher->Start(entries[slot], std::move(job)) == CameraFetcher::Started::Failed;
    if (!failed || pane < 0) return;
    // Three failed starts leave the pane dark for the rest of the run.
    if (++m_anFetchFailures[pane] >= 3) m_anCellActive[pane] = 0;
}

// A failed fetch returns before the times are touched, which is how its pane grows stale.
void CMainDlg::OnPictureArrived(const FetchResult& r) {
    if (!r.ok || r.camera < 0 || r.camera >= kSlots) return;
    m_lastPictureSeen[r.camera] = BootClock::now();
    m_lastPictureAt[r.camera] = NowSeconds();
    if (r.draw && m_state.connected) {
        if (m_pSingleView) m_pSingleView->ShowPicture(r.control, ToImage(r.picture));
        if (CPaneViewBase* view = PaneView()) view->ShowPicture(r.control, ToImage(r.picture));
    }
    // Only into a recording that is still running; its first picture makes its file.
    if (r.record && m_state.recording[r.camera] == 1) {
        SlotRecorder& recorder = *m_recorders[r.camera];
        recorder.Add(r.picture);
        m_astrVideoFile[r.camera] = recorder.FileName();  // a new file after a rollover
    }
}

namespace {
// The cycling of a layout: its period in seconds (0: none) and its direction.
struct CycleRule {
    int period;
    bool forward;
};

// The keys st and longl follow the single switch, 3h to 4v the split switch, and the mult keys
// only their own period.
CycleRule CycleRuleOf(const std::string& key, const CGeneralData& g) {
    const bool split = g.m_bCycleSplit == 1;
    if (key == "st" || key == "longl") return {g.m_bCycleSingle == 1 ? g.m_nCycleSecStandard : 0, true};
    if (key == "3h") return {split ? g.m_nCycleSec3H : 0, false};
    if (key == "3v") return {split ? g.m_nCycleSec3V : 0, false};
    if (key == "4h") return {split ? g.m_nCycleSec4H : 0, false};
    if (key == "4v") return {split ? g.m_nCycleSec4V : 0, false};
    if (key == "mult800-1") return {g.m_nCycleSec1At800, true};
    if (key == "mult1024-1") return {g.m_nCycleSec1At1024, true};
    if (key == "mult800-4") return {g.m_nCycleSec4At800, false};
    if (key == "mult1024-4") return {g.m_nCycleSec4At1024, false};
    if (key == "mult800-9") return {g.m_nCycleSec9At800, false};
    if (key == "mult1024-9") return {g.m_nCycleSec9At1024, false};
    return {0, true};  // the 16-camera layouts never cycle
}
}  // namespace

// r is the number of seconds since cycleStart within the period, and the camera moves when it is
// 0. Several ticks can fall in that second, so the latch lets only the first one step and is
// raised again once r is not 0. Started at 100 with period 10: at 110 r is 0 and one step is made,
// at 111 r is 1 and the latch is set for 120.
void CMainDlg::CycleCameras() {
    if (!m_state.cycling) return;
    const std::string key = m_layout->key;
    const CycleRule rule = CycleRuleOf(key, m_Store.m_sysData.m_General);
    if (key == "mult800-16" || key == "mult1024-16") {
        m_bCycleLatch = true;
        return;
    }
    if (rule.period <= 0) return;  // off, or a period that could not divide
    const int64_t r = (NowSeconds() - m_state.cycleStart) % rule.period;
    if (m_pSingleView) m_pSingleView->DrawCycleCountdown(rule.period, static_cast<int>(r));
    if (CPaneViewBase* view = PaneView()) view->DrawCycleCountdown(rule.period, static_cast<int>(r));
    if (r != 0) {
        m_bCycleLatch = true;
        return;
    }
    if (!m_bCycleLatch) return;
    m_bCycleLatch = false;
    if (rule.forward) {
        const int count = static_cast<int>(m_Store.m_sysData.m_vecCameraUrls.size());
        // Looks for the next slot with a camera, wrapping at the end of the list: with 4 cameras
        // and 3 current, 4 becomes 4 % 4 = 0. With an empty list the divisor is 1, slot 0 holds -1
        // and the current camera stays.
        for (int step = 1; step <= kSlots; ++step) {
            int next = m_state.currentCamera + step;
            if (next >= kSlots || next >= count) next = (next % std::max(1, std::min(count, kSlots)));
            if (next >= 0 && next < kSlots && m_anSlotCamera[next] != -1) {
                m_state.currentCamera = next;
                break;
            }
        }
    } else {
        StepBack();
    }
    AssignViewCameras();
    RefreshView();
}

// Below 0 it goes to the highest slot with a camera, so with 4 cameras 0 steps to 3; when no slot
// has one the current camera stays.
void CMainDlg::StepBack() {
    int prev = m_state.currentCamera - 1;
    if (prev < 0) {
        prev = m_state.currentCamera;
        for (int s = kSlots - 1; s >= 0; --s)
            if (m_anSlotCamera[s] != -1) {
                prev = s;
                break;
            }
    }
    m_state.currentCamera = prev;
}

// GetCameraCount is 0 while disconnected, so the step then ends at camera 0, as it does after the
// last camera.
int64_t CMainDlg::OnNextCamera() {
    int next = m_state.currentCamera + 1;
    if (next >= kSlots || next >= GetCameraCount()) next = 0;
    if (m_anSlotCamera[next] == -1) next = 0;
    m_state.currentCamera = next;
    AssignViewCameras();
    RefreshView();
    return 0;
}

int64_t CMainDlg::OnPrevCamera() {
    StepBack();
    AssignViewCameras();
    RefreshView();
    return 0;
}

}  // namespace kelview
