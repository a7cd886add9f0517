#pragma once
#include <QDialog>
#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/CameraData.h"
#include "engine/capture/CaptureDeviceTable.h"
#include "ui/hub/HubSender.h"
#include "ui/toolkit/JpegPicture.h"

class CSysDataStore;
class CSkinImageHandButton;
class CAddCamDevicePage;
class CAddCamPreviewPage;
class CAddCamNamePage;
class CAddCamPrefsPage;
class CAddCamSummaryPage;
class CAnchorDialog;
class QKeyEvent;

// "Add the camera" (template 1002): turns one capture device into a new local camera in five steps
// and appends it to the camera list in memory at Finish; nothing here saves the settings file.
// Ends accepted only through Finish. The hub opens it and draws the live previews of step 2. UI thread.
class CAddCamWizard : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1002;
    static constexpr int kSkinId = 1070;
    static constexpr int kPrevious = 2195;
    static constexpr int kNext = 2194;
    static constexpr int kCancel = 2;
    static constexpr int kFrame = 2193;
    static constexpr int kMaxCameras = 64;

    // What the wizard asks of the hub's capture objects, by device index.
    struct Captures {
        std::function<bool(int device)> isRunning;
        std::function<int(int device)> start;  // 1 started; 0 failed, after the capture's own message
        std::function<std::string(int device)> deviceName;
    };
    // Opens the camera settings dialog on `camera`, to become camera number `cameraIndex`, and
    // returns at once; when the dialog ends, `done` gets whether it ended with OK and its working copy.
    using CustomizeDone = std::function<void(bool ok, const CCameraData& edited)>;
    using Customizer = std::function<void(const CCameraData& camera, int cameraIndex, CustomizeDone done)>;

    // `store` and `devices` are borrowed for the wizard's life. A full camera list is refused here,
    // with the message: see Refused().
    CAddCamWizard(HubSender send, CSysDataStore& store, const CaptureDeviceTable& devices, int deviceCount,
                  Captures captures, Customizer customize, QWidget* parent);
    ~CAddCamWizard() override;

    // The camera list was full: the wizard must not be shown; it counts as cancelled.
    bool Refused() const { return m_refused; }
    int Step() const { return m_step; }
    // The chosen device (-1 before a choice), whose live picture the preview frames show.
    int DeviceIndex() const { return m_deviceIndex; }
    CAddCamPreviewPage* PreviewPage() const { return m_preview; }
    // The captures this wizard started and has not stopped.
    const std::set<int>& StartedCaptures() const { return m_started; }

    void OnNext();
    void OnPrevious();
    // Asks first; on Yes stops the captures the wizard started and ends cancelled.
    void OnCancel();
    void reject() override { OnCancel(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowStep();
    void OnDeviceChanged();
    bool LeaveDeviceStep();
    bool LeaveNameStep();
    void FillNewCamera();
    void OnCustomized(bool ok, const CCameraData& edited);
    void ShowSummary();
    void StartPreviewCapture();
    void StopStartedCaptures(int keep);
    void Finish();
    std::vector<CCameraData>& Cameras() const;

    HubSender m_send;
    CSysDataStore& m_store;
    const CaptureDeviceTable& m_devices;
    int m_deviceCount;
    Captures m_captures;
    Customizer m_customize;
    CJpegPicture m_skin;
    bool m_refused = false;

    int m_step = 1;
    std::string m_cameraName;
    std::string m_deviceName;
    int m_deviceIndex = -1;
    int m_viewType = 0;
    std::string m_settingsSummary;
    bool m_customizing = false;  // the settings dialog is open: Next and Previous wait
    std::set<int> m_started;
    CCameraData m_cameraNew;

    CAddCamDevicePage* m_device = nullptr;
    CAddCamPreviewPage* m_preview = nullptr;
    CAddCamNamePage* m_name = nullptr;
    CAddCamPrefsPage* m_prefs = nullptr;
    CAddCamSummaryPage* m_summary = nullptr;
    std::array<CAnchorDialog*, 5> m_pages{};
    CSkinImageHandButton* m_previousBtn = nullptr;
    CSkinImageHandButton* m_nextBtn = nullptr;
    QRect m_frame;
};
