// The add-camera wizard. Like the settings dialogs it is modal without a nested loop: the hub's
// commands and timers go on from the main loop while it is open, and its outcome arrives when it
// closes. The view timer prepares its four live previews off the UI thread; the UI thread shows them.
#include <array>

#include "camerasettings/AddCamPreviewPage.h"
#include "camerasettings/AddCamWizard.h"
#include "camerasettings/SetDlgCamMan.h"
#include "engine/capture/CaptureGraph.h"
#include "hub/MainDlg.h"
#include "ui/dialogs/WelcomeDlg.h"

int64_t CMainDlg::OnAddCamera(uint64_t, int64_t) {
    if (!m_display.IsRunning()) StartViewTimer();
    DiscardWizard();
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
        CustomizeNewCamera(m_pWizard.data(), camera, cameraIndex, std::move(done));
    };
    auto* wizard =
        new CAddCamWizard([this](uint32_t m, uint64_t w, int64_t l) { return SendMessage(m, w, l); }, m_store,
                          m_deviceTable, m_nDeviceCount, std::move(captures), customize, this);
    if (wizard->Refused()) {
        delete wizard;
        return kHubRefused;
    }
    m_pWizard = wizard;
    wizard->setWindowModality(Qt::ApplicationModal);
    connect(wizard, &QDialog::finished, this, [this, wizard](int result) { OnWizardClosed(wizard, result); });
    wizard->show();
    return kHubDone;
}

void CMainDlg::OnWizardClosed(CAddCamWizard* wizard, int result) {
    m_bWizardPreview = 0;
    if (m_pWizard == wizard) m_pWizard = nullptr;
    wizard->deleteLater();
    RebuildDisplaySnapshot();
    if (result != QDialog::Accepted) return;

    // The new camera takes part at once: its frames, its slot, its cache recording and the view.
    auto& cams = m_store.m_sysData.m_cameras;
    if (cams.empty()) return;
    if (m_cameraDrawOn.size() < cams.size()) m_cameraDrawOn.resize(cams.size(), 0);
    const int d = cams.back().m_nDeviceIndex;
    const CCaptureGraph* capture =
        d >= 0 && d < kMaxCaptureDevices ? m_deviceCapture[static_cast<size_t>(d)].get() : nullptr;
    if (capture && capture->IsRunning()) {
        m_cameraDrawOn.back() = 1;
        AllocateDeviceBuffers(d);
    }
    RebuildSlotMap();
    m_state.availableCameras = CountAvailableCameras();
    AssignViewCameras();
    m_recording.RefreshSources();
    StartCacheRecording();
    RebuildDisplaySnapshot();
    RefreshCurrentView();

    if (auto* manager = qobject_cast<CSetDlgCamMan*>(m_pSettingsDlg.data()))
        manager->RefreshAndSelect();
    else if (m_pWelcome)
        m_pWelcome->accept();
}

void CMainDlg::DiscardWizard() {
    m_bWizardPreview = 0;
    if (!m_pWizard) return;
    CAddCamWizard* wizard = m_pWizard;
    m_pWizard = nullptr;
    disconnect(wizard, nullptr, this, nullptr);
    // Dropped without its Cancel: what it started for its preview stops here.
    for (int d : wizard->StartedCaptures()) OnWizPreview(static_cast<uint64_t>(d), 1);
    wizard->hide();
    wizard->deleteLater();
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
    // One batch at a time, as for the views.
    if (m_wizardPreviewInFlight.exchange(true)) return;
    QMetaObject::invokeMethod(this, [this, pictures = std::move(pictures)] {
        m_wizardPreviewInFlight = false;
        if (m_bWizardPreview == 1 && m_pWizard) m_pWizard->PreviewPage()->ShowPictures(pictures);
    });
}
