/*
 * Edits the program and parameters that a camera's alert runs, and can run them once as a test.
 * Load and Save move both texts between the boxes and the camera, while Browse and Clear also
 * write to the page's camera at once and report the change themselves. Test works from the boxes,
 * so it needs no Save before it.
 */
#include "camerasettings/RunExeAlertPage.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>

#include "core/CameraData.h"
#include "dialogkit/ControlPlates.h"
#include "ui/toolkit/SkinImageHandButton.h"

CRunExeAlertPage::CRunExeAlertPage(const CamPageContext& context, QWidget* parent)
    : CAlertPage(kTemplateId, context, parent) {
    Label("File path     (Browse button => insert    Clear button => delete)", {6, 10, 392, 22});
    m_path = Edit(kPath, {37, 36, 340, 24});
    m_path->setReadOnly(true);
    Label("Parameters of the file", {37, 72, 300, 22});
    m_params = Edit(kParams, {37, 98, 340, 24});
    // Only the parameters are typed in. The path box is read-only and changes through OnBrowse and
    // OnClear, which call PageChanged on their own.
    ReportEdits(m_params);
    connect(Button(kBrowse, "Browse...", 37, 133), &CSkinButtonBase::Command, this, [this] { OnBrowse(); });
    connect(Button(kClear, "Clear", 123, 133), &CSkinButtonBase::Command, this, [this] { OnClear(); });
    connect(Button(kTest, "Test", 209, 133), &CSkinButtonBase::Command, this, [this] { OnTest(); });
    UseControlPlates(this, kPlate);
}

void CRunExeAlertPage::Load(const CCameraData& camera) {
    m_path->setText(QString::fromStdString(camera.m_alertType.m_strRunProgram));
    m_params->setText(QString::fromStdString(camera.m_alertType.m_strRunParams));
}

void CRunExeAlertPage::Save(CCameraData& camera) const {
    camera.m_alertType.m_strRunProgram = m_path->text().toStdString();
    camera.m_alertType.m_strRunParams = m_params->text().toStdString();
}

void CRunExeAlertPage::OnBrowse() {
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      "Execute Files (*.exe *.com *.bat);;All Files (*)",
                                                      nullptr, QFileDialog::DontUseNativeDialog);
    // A cancelled file dialog returns an empty path; the program chosen before then stays.
    if (path.isEmpty()) return;
    m_path->setText(path);
    if (m_ctx.camera) m_ctx.camera->m_alertType.m_strRunProgram = path.toStdString();
    update();
    PageChanged();
}

void CRunExeAlertPage::OnClear() {
    m_path->clear();
    m_params->clear();
    if (m_ctx.camera) {
        m_ctx.camera->m_alertType.m_strRunProgram.clear();
        m_ctx.camera->m_alertType.m_strRunParams.clear();
    }
    update();
    PageChanged();
}

// An empty path is answered with a request for one, and without a runProgram hook nothing happens.
// Only a result of 1 counts as success.
void CRunExeAlertPage::OnTest() {
    if (m_path->text().isEmpty()) return ShowResult("Please input the exe path first.");
    if (!m_ctx.hub.runProgram) return;
    ShowResult(m_ctx.hub.runProgram(m_path->text().toStdString(), m_params->text().toStdString()) == 1
                   ? "Fire the Run Exe alert successfully."
                   : "Failed to fire the Run Exe alert.");
}
