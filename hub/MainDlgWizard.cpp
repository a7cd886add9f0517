// The add-camera wizard. Like the settings dialogs it is modal without a nested loop: the hub's
// commands and timers go on from the main loop while it is open, and its outcome arrives when it
// closes. The view timer prepares its four live previews off the UI thread; the UI thread shows them.
#include <array>

#include "camerasettings/AddCamWizard.h"
#include "engine/capture/CaptureGraph.h"
#include "hub/MainDlg.h"

int64_t CMainDlg::OnAddCamera(uint64_t, int64_t) {
    if (!m_display.IsRunning()) StartViewTimer();
    m_windows.DiscardWizard();
    auto capture = [this](int d) -> CCaptureGraph* {
        return d >= 0 && d < kMaxCaptureDevices ? m_deviceCapture[static_cast<size_t>(d)].get() : nullptr;
    };
    CAddCamWizard::Captures captures{[capture](int d) {
                                         const CCaptureGraph* c = capture(d);
                                         return c && c->IsRunning();
                                     },
                                     [capture](int d) {
                                         CCaptureGraph* c = capture(d);
                                         return c ? c->Start(c->DevicePath()) : 0;
                                     },
                                     [capture](int d) {
                                         const CCaptureGraph* c = capture(d);
                                         return c ? c->DeviceName() : std::string();
                                     }};
    // "Yes, I want to customize" opens the camera settings on the wizard's copy.
    auto customize = [this](const CCameraData& camera, int cameraIndex, CAddCamWizard::CustomizeDone done) {
        m_windows.CustomizeNewCamera(camera, cameraIndex, std::move(done));
    };
    auto* wizard =
        new CAddCamWizard([this](uint32_t m, uint64_t w, int64_t l) { return SendMessage(m, w, l); }, m_store,
                          m_deviceTable, m_nDeviceCount, std::move(captures), customize, this);
    if (wizard->Refused()) {
        delete wizard;
        return kHubRefused;
    }
    m_windows.OpenWizard(wizard);
    return kHubDone;
}

int64_t CMainDlg::OnWizPreview(uint64_t wParam, int64_t lParam) {
    if (lParam == 0) {
        m_bWizardPreview = wParam == 1 ? 1 : 0;
    } else if (lParam == 1) {
        if (wParam >= static_cast<uint64_t>(kMaxCaptureDevices))
            return Refuse("the wizard's device", static_cast<int64_t>(wParam));
        CCaptureGraph* capture = m_deviceCapture[static_cast<size_t>(wParam)].get();
        if (capture && capture->IsRunning()) capture->Stop();
    }
    RebuildDisplaySnapshot();
    return kHubDone;
}

void CMainDlg::DrawWizardPreviews(int device) {
    static constexpr std::array<int, 4> kViewTypes = {0, 1, 2, 6};  // the order of the preview frames
    std::array<QImage, 4> pictures;
    for (size_t i = 0; i < pictures.size(); ++i) {
        pictures[i] = m_deviceFrames.Picture(device, kViewTypes[i]);
        if (pictures[i].isNull()) return;
    }
    m_windows.DeliverWizardPreviews(std::move(pictures));
}
