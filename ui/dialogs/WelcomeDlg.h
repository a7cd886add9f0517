#pragma once
#include "ui/dialogs/SkinPanelDialog.h"
#include "ui/hub/HubSender.h"

class CSysDataStore;

// The welcome dialog (template 1001): the first steps as skinned buttons, each one a message to the
// hub. Adding all attached cameras is offered while the camera list is empty, starting the alert
// services once it is not. Adding one camera and the help leave it open; the other actions and
// "Close" end it with OK. The hub creates it, runs it modally and afterwards reads ShowAtStartup().
// UI thread.
class CWelcomeDlg : public CSkinPanelDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1001;
    static constexpr int kSkinId = 1066;
    enum ControlIdNumber {
        kAddCamera = 2199,
        kAddAllCameras = 1091,
        kStartAlerts = 1092,
        kDailySolutions = 1093,  // never shown
        kBrowseCameras = 1094,   // never shown
        kSelectView = 1095,
        kShowAtStartup = 1096,
        kHelp = 1097,
        kClose = 2,
    };

    // `store` is read here only, for whether any camera exists; `showAtStartup` sets the check box.
    CWelcomeDlg(HubSender send, const CSysDataStore& store, int showAtStartup, QWidget* parent);

    // 1 when "Show this dialog at startup" is ticked, else 0.
    int ShowAtStartup() const { return m_showAtStartup; }

private:
    void LayoutButtons(bool hasCameras);
    // Sends `message`; then ends the dialog when `close`.
    void Act(uint32_t message, bool close);

    HubSender m_send;
    int m_showAtStartup = 1;
};
