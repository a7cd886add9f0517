// What the hub does once one of its dialogs has closed, and what the camera settings pages reach of
// it. m_windows opens and closes the dialogs; the hub catches up with what they changed.
#include "camerasettings/CamPageContext.h"
#include "engine/capture/CaptureGraph.h"
#include "engine/display/CameraToEdit.h"
#include "engine/display/CameraTour.h"
#include "hub/MainDlg.h"
#include "platform/app/MessageBox.h"

namespace {

CamHubAccess CameraSettingsAccessOf(CMainDlg* d, const HubSender& send, const HubSlotState& state) {
    CamHubAccess access;
    access.send = send;
    access.deviceFrame = [d](int device) { return d->m_deviceFrames.Latest(device); };
    access.fetchIpImage = [d](int camera, Frame& frame) { return d->FetchIpCameraImage(camera, frame); };
    access.slotOfCamera = [&state](int camera) {
        for (int s = 0; s < kSlotCount; ++s)
            if (state.slotCamera[s] == camera) return s;
        return -1;
    };
    access.testEmail = [d](const CAlertType& a, int slot, const std::string& folder,
                           CMainDlg::TestDone done) {
        d->TestEmailService(a, slot, folder, std::move(done));
    };
    access.testFtp = [d](const CAlertType& a, int slot, const std::string& folder, CMainDlg::TestDone done) {
        d->TestFtpService(a, slot, folder, std::move(done));
    };
    return access;
}
}  // namespace

HubWindows::Host HubWindowsHostOf(CMainDlg& hub) {
    CMainDlg* d = &hub;
    HubWindows::Host h;
    h.send = [d](uint32_t m, uint64_t w, int64_t l) { return d->SendMessage(m, w, l); };
    h.post = [d](std::function<void()> call) { d->m_posted.Post(std::move(call)); };
    h.refuse = [d](const char* what, int64_t value) { return d->Refuse(what, value); };
    h.cameraAccess = CameraSettingsAccessOf(d, h.send, d->m_state);
    // The alert actions' own functions, for the pages' tests.
    h.cameraAccess.alarm = [d] { d->PlayAlertSound(-1, std::string()); };
    h.cameraAccess.playSound = [d](const std::string& file) {
        // The page's test: silence alone would read as success.
        const int played = d->PlayAlertSound(-2, file);
        if (played == 0)
            MessageBox("Quarvel Webcam Message", "Failed to fire the Sound alert.", MsgIcon::Warning);
        return played;
    };
    h.cameraAccess.takeSnapshot = [d](int slot, const std::string& folder) {
        return d->TakeAlertSnapshot(slot, folder);
    };
    h.cameraAccess.openUrl = [d](const std::string& url) { return d->OpenAlertUrl(-1, url); };
    h.cameraAccess.runProgram = [d](const std::string& program, const std::string& parameters) {
        return d->RunAlertProgram(-1, program, parameters);
    };
    h.stopWizardCapture = [d](int device) { d->OnWizPreview(static_cast<uint64_t>(device), 1); };

    h.welcomeClosed = [d] {
        d->m_state.availableCameras = d->CountAvailableCameras();
        d->AssignViewCameras();
        d->RebuildSlotMap();
        d->RefreshCurrentView();
    };
    h.cameraEdited = [d](const std::string& tabKey) {
        // Names, orientation, the enabled flag and the kind may have changed.
        d->RebuildSlotMap();
        d->m_state.availableCameras = d->CountAvailableCameras();
        d->AssignViewCameras();
        d->m_recording.RefreshSources();
        if (EditRestartsCacheRecording(tabKey)) d->StartCacheRecording();
        d->RefreshCurrentView();
    };
    h.camerasReordered = [d](const std::vector<int>& order) {
        HubSlotState& state = d->m_state;
        const std::vector<SlotCameras::Moved> moved = d->m_slots.StopMoved(order);
        state.availableCameras = d->CountAvailableCameras();
        d->RebuildSlotMap();
        d->m_slots.RestartMoved(moved);
        // A view left on a slot that lost its camera would go on showing that camera's last picture.
        if (state.IsEmptySlot(state.currentSlot)) state.currentSlot = HighestFilledSlot(state.slotCamera, 0);
        d->ForgetPicturesOfEmptySlots();
        d->AssignViewCameras();
        d->RebuildDisplaySnapshot();
        d->m_recording.RefreshSources();
        d->StartCacheRecording();  // the slots that stopped theirs when a camera was deleted or moved
        d->RefreshCurrentView();
    };
    h.wizardClosed = [d](bool accepted) {
        d->RebuildDisplaySnapshot();
        if (!accepted) return;
        // The new camera takes part at once: its frames, its slot, its cache recording and the view.
        auto& cams = d->m_store.m_sysData.m_cameras;
        if (cams.empty()) return;
        if (d->m_cameraDrawOn.size() < cams.size()) d->m_cameraDrawOn.resize(cams.size(), 0);
        const int device = cams.back().m_nDeviceIndex;
        const CCaptureGraph* capture = device >= 0 && device < kMaxCaptureDevices
                                           ? d->m_deviceCapture[static_cast<size_t>(device)].get()
                                           : nullptr;
        if (capture && capture->IsRunning()) {
            d->m_cameraDrawOn.back() = 1;
            d->AllocateDeviceBuffers(device);
        }
        d->RebuildSlotMap();
        d->m_state.availableCameras = d->CountAvailableCameras();
        d->AssignViewCameras();
        d->m_recording.RefreshSources();
        d->StartCacheRecording();
        d->RebuildDisplaySnapshot();
        d->RefreshCurrentView();
    };
    return h;
}
