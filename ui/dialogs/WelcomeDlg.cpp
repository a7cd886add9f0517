/*
 * Builds the whole welcome panel in the constructor: check box, action buttons, "Close", then
 * centring on the primary screen's free area. Whether a camera exists is sampled once, at that
 * moment, so a list that changes while the dialog is open does not swap the buttons. A click on an
 * action button goes through Act to the hub's sender, while the tick is kept here for the caller
 * to read after the modal run.
 */
#include "ui/dialogs/WelcomeDlg.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>

#include "core/SysDataStore.h"
#include "ui/hub/HubMessages.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"

namespace {
// A COLORREF holds red in its low byte, so 0x88 gives 136, 0xC7 gives 199 and 0xF8 gives 248.
const QColor kBrush(136, 199, 248);  // COLORREF 0xF8C788
const QSize kDesignSize(320, 320);
}  // namespace

CWelcomeDlg::CWelcomeDlg(HubSender send, const CSysDataStore& store, int showAtStartup, QWidget* parent)
    : CSkinPanelDialog(kTemplateId, kSkinId, kBrush, kDesignSize, parent),
      m_send(std::move(send)),
      m_showAtStartup(showAtStartup) {
    setWindowTitle("Welcome");
    auto* check = new QCheckBox("Show this dialog at startup", this);
    SetControlId(check, kShowAtStartup);
    check->setGeometry(40, 240, 239, 20);
    check->setChecked(m_showAtStartup != 0);
    UseBrush(check);
    connect(check, &QCheckBox::toggled, this, [this](bool on) { m_showAtStartup = on ? 1 : 0; });
    LayoutButtons(!store.m_sysData.m_cameras.empty());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void CWelcomeDlg::LayoutButtons(bool hasCameras) {
    struct Row {
        int id;
        const char* text;
        uint32_t message;
        bool closes;
    };
    const Row rows[] = {
        {kAddAllCameras, "Add all attached cameras automatically", UWM_ADD_ALL_CAMERAS, true},
        {kStartAlerts, "Start alert services", UWM_START_ALL_ALERTS, true},
        {kAddCamera, "Add the new camera step by step", UWM_ADD_CAMERA, false},
        {kSelectView, "Select the different view modes", UWM_SELECT_VIEW, true},
        {kHelp, "View the help document", UWM_SHOW_HELP, false},
        {kDailySolutions, "Select the daily solutions", 0, false},
        {kBrowseCameras, "Browse all the attached cameras", 0, false},
    };
    // Exactly one of these two rows passes the `shown` test, so four rows are placed: at y 80,
    // 113, 146 and 179, ending at 212, above the check box at 240.
    const int shownFirst = hasCameras ? kStartAlerts : kAddAllCameras;
    int y = 80;
    for (const Row& row : rows) {
        auto* button = new CSkinImageHandButton(row.id, this);
        button->setText(row.text);
        button->SetImages(1068, 1067, 1068);
        const bool shown =
            row.id == shownFirst || row.id == kAddCamera || row.id == kSelectView || row.id == kHelp;
        if (!shown) {
            // A hidden row takes no vertical space and is not connected, so its message 0 is never
            // sent from here.
            button->setGeometry(40, 0, 239, 33);
            button->hide();
            continue;
        }
        button->setGeometry(40, y, 239, 33);
        y += 33;
        // `rows` is gone by the time of a click, so the lambda takes copies of the two values, not
        // a reference to `row`.
        const uint32_t message = row.message;
        const bool closes = row.closes;
        connect(button, &CSkinButtonBase::Command, this, [this, message, closes] { Act(message, closes); });
    }
    auto* close = MakeDialogButton(this, kClose, "Close", QRect(120, 280, 76, 24));
    connect(close, &CSkinButtonBase::Command, this, &QDialog::accept);
}

void CWelcomeDlg::Act(uint32_t message, bool close) {
    // The hub handles the message while the dialog is still open, and its result does not affect
    // whether the dialog closes. `m_send` must hold a callable, since an empty std::function
    // throws.
    m_send(message, 0, 0);
    if (close) accept();
}
