// Capture devices: the device table, one capture object per device, matching, frame buffers.
#include "engine/capture/CameraMatching.h"
#include "engine/capture/CaptureGraph.h"
#include "hub/MainDlg.h"

// Keeps one capture object and one set of frames for each place in the device table, all addressed
// by the same device index. EnumerateDevices replaces the places whose device changed,
// MatchCameraDevices ties cameras to the new table, and AllocateDeviceBuffers sizes the frames
// once a capture runs. The display works on its own thread, so it is stopped while places change.
// Delivery reports arrive on a capture thread and are posted to the UI thread.
void CMainDlg::EnumerateDevices(bool quiet) {
    CaptureDeviceTable table{};
    const int count = EnumerateCaptureDevices(table, quiet);
    // Replaced capture objects are stopped before anything that reads them can notice.
    const bool viewTimer = m_display.IsRunning();
    StopViewTimer();
    for (int k = 0; k < kMaxCaptureDevices; ++k) {
        auto& capture = m_deviceCapture[static_cast<size_t>(k)];
        const bool present = k < count;
        // Compared place by place. If A runs at place 0 and the new table is B, A, then place 0 is
        // rebuilt for B and place 1 for A, although A never went away.
        if (capture && present && capture->DevicePath() == table[static_cast<size_t>(k)].path) {
            capture->SetDeviceName(table[static_cast<size_t>(k)].displayName);
            continue;  // unchanged device: keep it running
        }
        // The capture goes before its frames, so no old capture object is left for this place when
        // its buffers are freed.
        capture.reset();
        m_deviceFrames[static_cast<size_t>(k)].Free();
        if (!present) continue;
        capture = std::make_unique<CCaptureGraph>();
        capture->SetDeviceName(table[static_cast<size_t>(k)].displayName);
        capture->SetDevicePath(table[static_cast<size_t>(k)].path);
        // Both read the picture while its rows are in the capture thread's cache.
        capture->SetPictureWork(
            [measure = m_alertEngine.CaptureWork(k), fit = m_display.CaptureWork(k)](Frame& picture) {
                // Either function may be empty, hence the tests. Both get the same changeable
                // picture, and the alert engine's measuring comes first.
                if (measure) measure(picture);
                if (fit) fit(picture);
            });
        capture->SetDeliveryCallback([this, k](bool delivering) {
            // Capture thread: the camera list belongs to the UI thread.
            m_posted.Post([this, k, delivering] {
                // Looked up when the posted work runs, not when delivery changed, so the line
                // names the camera the device has by then. A device without a camera is logged
                // under its own name.
                const int c = m_deviceCamera[static_cast<size_t>(k)];
                const auto& cams = m_store.m_sysData.m_cameras;
                std::string name = c >= 0 && c < static_cast<int>(cams.size())
                                       ? cams[static_cast<size_t>(c)].m_strName
                                       : m_deviceTable[static_cast<size_t>(k)].displayName;
                AddLog(CCaptureGraph::DeliveryLogText(name, delivering));
            });
        });
    }
    m_deviceTable = table;
    m_nDeviceCount = count;
    // The display is started again only if it ran before; enumerating does not turn it on.
    if (viewTimer) StartViewTimer();
}

int CMainDlg::MatchCameraDevices(bool addNew) {
    auto& data = m_store.m_sysData;
    // The leading :: selects the free function; without it the name would resolve to this member.
    return ::MatchCameraDevices(data.m_cameras, m_deviceTable, m_nDeviceCount, addNew,
                                data.m_general.m_bAddNewCamerasAtStart == 1, m_cameraDrawOn);
}

void CMainDlg::AllocateDeviceBuffers(int deviceIndex) {
    if (deviceIndex < 0 || deviceIndex >= kMaxCaptureDevices) return;
    CCaptureGraph* capture = m_deviceCapture[static_cast<size_t>(deviceIndex)].get();
    // The picture size is taken from a running capture, so this must be called after the capture
    // has started; before that it does nothing.
    if (!capture || !capture->IsRunning()) return;
    DeviceFrames& frames = m_deviceFrames[static_cast<size_t>(deviceIndex)];
    // A running camera keeps its pictures: a black frame would read as motion and be snapped.
    if (frames.Width() == capture->Width() && frames.Height() == capture->Height()) return;
    frames.Allocate(capture->Width(), capture->Height());
}

void CMainDlg::AllocateFrameBuffers() {
    for (int d = 0; d < kMaxCaptureDevices; ++d) AllocateDeviceBuffers(d);
}

void CMainDlg::DeleteCaptureObjects() {
    // The display and the recording timer stop first, so neither goes on working with capture
    // objects that are being removed.
    StopViewTimer();
    m_recording.StopTimer();
    for (auto& capture : m_deviceCapture) {
        if (capture) capture->Stop();
        capture.reset();
    }
}

bool CMainDlg::IsCaptureRunning(int device) const {
    if (device < 0 || device >= kMaxCaptureDevices) return false;
    const CCaptureGraph* capture = m_deviceCapture[static_cast<size_t>(device)].get();
    return capture && capture->IsRunning();
}

int64_t CMainDlg::OnRefreshDevices(uint64_t, int64_t) {
    EnumerateDevices(false);
    return kHubDone;
}

int64_t CMainDlg::OnWizCameraAdded(uint64_t, int64_t lParam) {
    // lParam is a device index here, not a camera or a slot.
    if (lParam < 0 || lParam >= kMaxCaptureDevices) return Refuse("the added camera's device", lParam);
    AllocateDeviceBuffers(static_cast<int>(lParam));
    return kHubDone;
}
