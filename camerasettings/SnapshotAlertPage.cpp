/*
 * Shows the shared snapshot folder read-only and, on Test, asks the hub for one picture into that
 * folder and reports the outcome.
 */
#include "camerasettings/SnapshotAlertPage.h"

#include <QLabel>
#include <QLineEdit>

#include "core/SysDataStore.h"
#include "dialogkit/ControlPlates.h"
#include "ui/toolkit/SkinImageHandButton.h"

CSnapshotAlertPage::CSnapshotAlertPage(const CamPageContext& context, QWidget* parent)
    : CAlertPage(kTemplateId, context, parent) {
    Label("Snapshot Folder", {20, 20, 300, 22});
    m_folder = Edit(kFolder, {20, 46, 360, 24});
    m_folder->setReadOnly(true);
    Button(kBrowse, "Browse", 20, 99)->hide();
    Button(kClear, "Clear", 106, 99)->hide();
    connect(Button(kTest, "Test", 278, 99), &CSkinButtonBase::Command, this, [this] { OnTest(); });
    UseControlPlates(this, kPlate);
}

void CSnapshotAlertPage::Load(const CCameraData&) {
    // The folder is common to the cameras, which is why the camera argument goes unused.
    m_folder->setText(QString::fromStdString(SnapshotFolder()));
}

void CSnapshotAlertPage::OnTest() {
    const int slot = TestSlot();
    // A negative slot or an unset hub function ends the test without a message; otherwise only an
    // answer of 1 counts as success.
    if (slot < 0 || !m_ctx.hub.takeSnapshot) return;
    ShowResult(m_ctx.hub.takeSnapshot(slot, m_folder->text().toStdString()) == 1
                   ? "Fire the Snapshot alert successfully."
                   : "Failed to fire the Snapshot alert.");
}
