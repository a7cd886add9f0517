#pragma once
#include <QPoint>
#include <QPointer>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camerasettings/CamPageContext.h"
#include "engine/capture/CaptureDeviceTable.h"
#include "ui/hub/HubSender.h"
#include "ui/hub/HubState.h"

class CAddCamWizard;
class CCameraData;
class CCoverWnd;
class CSelectViewDlg;
class CSysDataStore;
class CWelcomeDlg;
class QDialog;
class QImage;
class QMouseEvent;
class QSystemTrayIcon;

// The hub's own windows besides its views: the start-up cover, the tray icon, where the frameless
// main window stands, and the dialogs it opens modal without a nested loop (the view-mode chooser,
// the welcome dialog, the add-camera wizard, one settings dialog at a time and the camera settings
// over it). It owns their opening and closing; what the hub does once one has closed is told
// through Host. UI thread, but DeliverWizardPreviews.
class HubWindows {
public:
    struct Host {
        HubSender send;  // the hub's private messages
        // Runs a call on the UI thread, from any thread.
        std::function<void(std::function<void()> call)> post;
        // Logs a command's number out of range; returns the refusal.
        std::function<int64_t(const char* what, int64_t value)> refuse;
        CamHubAccess cameraAccess;                          // what the camera settings pages reach
        std::function<void(int device)> stopWizardCapture;  // a capture a dropped wizard started
        // After the welcome dialog, the camera settings (opened on `tabKey`), the camera manager (the
        // new order) and the wizard (whether it ended with OK) closed.
        std::function<void()> welcomeClosed;
        std::function<void(const std::string& tabKey)> cameraEdited;
        std::function<void(const std::vector<int>& order)> camerasReordered;
        std::function<void(bool accepted)> wizardClosed;
    };
    // `welcome`, `wizard` and `wizardPreview` are the hub's, read by its display too; the device
    // table and count are handed to the camera settings as they are when it opens.
    HubWindows(QDialog& hub, CSysDataStore& store, const HubSlotState& state, QPointer<CWelcomeDlg>& welcome,
               QPointer<CAddCamWizard>& wizard, int& wizardPreview, const CaptureDeviceTable& devices,
               const int& deviceCount, Host host);
    ~HubWindows();
    HubWindows(const HubWindows&) = delete;
    HubWindows& operator=(const HubWindows&) = delete;

    // The cover stays up while start-up runs its slow steps.
    void ShowCover();
    void DropCover();
    // Puts the tray icon up (made on first use); whether it is visible, which it never is on a
    // desktop without a tray.
    bool ShowTray();
    void HideTray();
    void CentreOnScreen();
    // The whole frameless window can be dragged.
    void MousePressed(QMouseEvent& event);
    void MouseMoved(QMouseEvent& event);

    void OpenSelectView();
    void OpenWelcome();
    // Shows the wizard (owned from now on) until it closes or is dropped. Closed with OK, it has
    // added a camera: the camera manager, when open, shows it, else the welcome dialog ends.
    void OpenWizard(CAddCamWizard* wizard);
    // Drops the wizard without its Cancel: what it started for its preview stops here.
    void DiscardWizard();
    // The wizard's "customize" step: the camera settings on the wizard's copy of the new camera,
    // modal to the wizard; nothing is written to the list or the file.
    void CustomizeNewCamera(const CCameraData& camera, int cameraIndex,
                            std::function<void(bool ok, const CCameraData& edited)> done);
    // Hands the wizard's four previews to the UI thread, one batch at a time; any thread.
    void DeliverWizardPreviews(std::array<QImage, 4> pictures);

    // Shows `dialog` (owned from now on) in place of any settings dialog still open; `closed`
    // runs with its result when it ends.
    int64_t OpenSettings(QDialog* dialog, std::function<void(int)> closed = {});
    int64_t OpenCameraManager();
    // The camera settings on page `tabKey` for the camera a command names (byIndex: a camera
    // index, else a display slot); over the camera manager when it is open.
    int64_t OpenCameraSettings(const std::string& tabKey, bool byIndex, int64_t number);
    // Every dialog goes without its outcome being taken.
    void CloseAll();

private:
    void CloseSettings();

    QDialog& m_hub;
    CSysDataStore& m_store;
    const HubSlotState& m_state;
    QPointer<CWelcomeDlg>& m_welcome;
    QPointer<CAddCamWizard>& m_wizard;
    int& m_wizardPreview;
    const CaptureDeviceTable& m_devices;
    const int& m_deviceCount;
    Host m_host;

    std::unique_ptr<CCoverWnd> m_cover;
    QPointer<QSystemTrayIcon> m_tray;
    QPoint m_dragOffset;
    QPointer<CSelectViewDlg> m_selectView;
    QPointer<QDialog> m_settings;
    QPointer<QDialog> m_cameraSettings;
    std::atomic<bool> m_previewInFlight{false};
};
