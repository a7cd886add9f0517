// The camera settings dialog, opened on any of its six tabs. Like the other settings dialogs it is
// modal without a nested event loop; over an open camera manager it is modal to the manager, which
// shows the edited camera again when it closes.
#include "camerasettings/SetDlgCamEdit.h"
#include "camerasettings/SetDlgCamMan.h"
#include "hub/MainDlg.h"
#include "platform/app/MessageBox.h"

int64_t CMainDlg::OnCameraBasicSetting(uint64_t wParam, int64_t lParam) {
    return OpenCameraSettings("basic", wParam, lParam);
}
int64_t CMainDlg::OnMotionSetting(uint64_t wParam, int64_t lParam) {
    return OpenCameraSettings("motion", wParam, lParam);
}
int64_t CMainDlg::OnAlertTypeSetting(uint64_t wParam, int64_t lParam) {
    return OpenCameraSettings("alerttype", wParam, lParam);
}
int64_t CMainDlg::OnAlertFireSetting(uint64_t wParam, int64_t lParam) {
    return OpenCameraSettings("alertperiod", wParam, lParam);
}
int64_t CMainDlg::OnEventSchedulerSetting(uint64_t wParam, int64_t lParam) {
    return OpenCameraSettings("eventscheduler", wParam, lParam);
}
int64_t CMainDlg::OnCameraVideoSetting(uint64_t wParam, int64_t lParam) {
    return OpenCameraSettings("text", wParam, lParam);
}

int64_t CMainDlg::OpenCameraSettings(const std::string& tabKey, uint64_t wParam, int64_t lParam) {
    const auto& cams = m_store.m_sysData.m_cameras;
    const int64_t count = static_cast<int64_t>(cams.size());
    if (count == 0) {
        MessageBox(
            kHubBoxTitle,
            "At this time, the camera manager doesnot have any camera.From the camera manager,you could "
            "add a camera.");
        return kHubRefused;
    }
    // wParam 1: lParam is a camera index (the camera manager's rows); otherwise a display slot,
    // -1 for the first camera, and a slot that shows none names the camera of that number.
    int64_t camera;
    if (wParam == 1) {
        camera = lParam;
    } else {
        if (!IsSlotOrNone(lParam)) return Refuse("the camera settings' slot", lParam);
        camera = lParam == -1 ? 0 : m_state.slotCamera[lParam] >= 0 ? m_state.slotCamera[lParam] : lParam;
    }
    if (camera < 0 || camera >= count) return Refuse("the camera to edit", camera);
    const int index = static_cast<int>(camera);
    if (cams[static_cast<size_t>(index)].m_strStatus == "Not Found") {
        MessageBox(kHubBoxTitle, "At this time, the video device of the current camera is not found.");
        return kHubRefused;
    }

    CamHubAccess access = CameraSettingsAccess();
    // Over the camera manager when it is open, so that it waits for this dialog.
    QWidget* owner = m_pSettingsDlg ? static_cast<QWidget*>(m_pSettingsDlg) : this;
    if (m_pCameraSettings) {
        m_pCameraSettings->hide();
        m_pCameraSettings->deleteLater();
    }
    auto* dialog = new CSetDlgCamEdit(m_store, std::move(access), owner);
    dialog->SetCameraIndex(index);
    dialog->SetWorkingCopy(cams[static_cast<size_t>(index)]);
    dialog->SetTabKey(tabKey);
    dialog->SetDevices(&m_deviceTable, m_nDeviceCount);
    dialog->OnInitDialog();
    m_pCameraSettings = dialog;
    connect(dialog, &QDialog::finished, this, [this, dialog, tabKey](int) {
        if (m_pCameraSettings == dialog) m_pCameraSettings = nullptr;
        dialog->deleteLater();
        OnCameraSettingsClosed(tabKey);
    });
    dialog->open();
    return kHubDone;
}

CamHubAccess CMainDlg::CameraSettingsAccess() {
    CamHubAccess access;
    access.send = [this](uint32_t m, uint64_t w, int64_t l) { return SendMessage(m, w, l); };
    access.deviceFrame = [this](int device) { return m_deviceFrames.Latest(device); };
    access.alarm = [this] { PlayAlertSound(-1, std::string()); };
    access.fetchIpImage = [this](int camera, Frame& frame) { return FetchIpCameraImage(camera, frame); };
    access.slotOfCamera = [this](int camera) {
        for (int s = 0; s < kSlotCount; ++s)
            if (m_state.slotCamera[s] == camera) return s;
        return -1;
    };
    access.playSound = [this](const std::string& file) {
        // The page's test: silence alone would read as success.
        const int played = PlayAlertSound(-2, file);
        if (played == 0)
            MessageBox("Quarvel Webcam Message", "Failed to fire the Sound alert.", MsgIcon::Warning);
        return played;
    };
    access.takeSnapshot = [this](int slot, const std::string& folder) {
        return TakeAlertSnapshot(slot, folder);
    };
    access.openUrl = [this](const std::string& url) { return OpenAlertUrl(-1, url); };
    access.runProgram = [this](const std::string& program, const std::string& parameters) {
        return RunAlertProgram(-1, program, parameters);
    };
    access.testEmail = [this](const CAlertType& a, int slot, const std::string& folder, TestDone done) {
        TestEmailService(a, slot, folder, std::move(done));
    };
    access.testFtp = [this](const CAlertType& a, int slot, const std::string& folder, TestDone done) {
        TestFtpService(a, slot, folder, std::move(done));
    };
    return access;
}

void CMainDlg::CustomizeNewCamera(QWidget* wizard, const CCameraData& camera, int cameraIndex,
                                  std::function<void(bool ok, const CCameraData& edited)> done) {
    // The wizard's own copy, on the basic tab; nothing is written to the list or the file.
    auto* dialog = new CSetDlgCamEdit(m_store, CameraSettingsAccess(), wizard);
    dialog->SetWizardMode(1);
    dialog->SetCameraIndex(cameraIndex);
    dialog->SetWorkingCopy(camera);
    dialog->SetTabKey("basic");
    dialog->SetDevices(&m_deviceTable, m_nDeviceCount);
    dialog->OnInitDialog();
    connect(dialog, &QDialog::finished, this, [dialog, done = std::move(done)](int result) {
        done(result == QDialog::Accepted, dialog->WorkingCopy());
        dialog->deleteLater();
    });
    dialog->open();
}

void CMainDlg::OnCameraSettingsClosed(const std::string& tabKey) {
    // Names, orientation, the enabled flag and the kind may have changed.
    RebuildSlotMap();
    m_state.availableCameras = CountAvailableCameras();
    AssignViewCameras();
    m_recording.RefreshSources();
    if (tabKey != "alertperiod") StartCacheRecording();
    RefreshCurrentView();
    if (auto* manager = qobject_cast<CSetDlgCamMan*>(m_pSettingsDlg.data())) manager->RefreshEdited();
}
