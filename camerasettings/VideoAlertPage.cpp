/*
 * Edits the clip length of a camera's video alert and shows the common video folder. Load reads
 * the folder from the general settings and the length from the camera; Save writes back only the
 * length, since the folder belongs to no single camera.
 */
#include "camerasettings/VideoAlertPage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "core/SysDataStore.h"
#include "dialogkit/ControlPlates.h"
#include "ui/toolkit/SkinImageHandButton.h"

CVideoAlertPage::CVideoAlertPage(const CamPageContext& context, QWidget* parent)
    : CAlertPage(kTemplateId, context, parent) {
    Label("Video Folder", {20, 20, 300, 22});
    m_folder = Edit(kFolder, {20, 46, 360, 24});
    m_folder->setReadOnly(true);
    Label("Video clip length", {20, 90, 150, 22});
    QStringList lengths;
    // After 10 and 20 the choices run in steps of 30, from 30 seconds up to 600, which is ten
    // minutes.
    for (int s : {10,  20,  30,  60,  90,  120, 150, 180, 210, 240, 270,
                  300, 330, 360, 390, 420, 450, 480, 510, 540, 570, 600})
        lengths << QString::number(s);
    m_length = Combo(kLength, {175, 89, 80, 24}, lengths);
    Label("Seconds", {265, 90, 100, 22});
    ReportEdits(m_length);
    auto* note =
        Label("All cameras share one video folder. Choose it on the File tab of the general settings.",
              {20, 130, 360, 44});
    note->setWordWrap(true);
    Button(kBrowse, "Browse", 20, 190)->hide();
    Button(kClear, "Clear", 106, 190)->hide();
    Button(kTest, "Test", 192, 190)->hide();
    UseControlPlates(this, kPlate);
}

void CVideoAlertPage::Load(const CCameraData& camera) {
    // Without a store in the context the folder box is left as it was, and the length is still
    // loaded.
    if (m_ctx.store)
        m_folder->setText(QString::fromStdString(m_ctx.store->m_sysData.m_general.m_strVideoFolder));
    SelectNumber(m_length, camera.m_alertType.m_nClipSeconds);
}

void CVideoAlertPage::Save(CCameraData& camera) const {
    SaveNumber(m_length, camera.m_alertType.m_nClipSeconds);
}
