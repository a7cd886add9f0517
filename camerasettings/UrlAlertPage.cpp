/*
 * Edits the address opened on an alert. Load and Save carry it between the box and a camera, Paste
 * also writes it into the context's camera at once, and Test opens what is in the box, saved or
 * not.
 */
#include "camerasettings/UrlAlertPage.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>

#include "core/CameraData.h"
#include "dialogkit/ControlPlates.h"
#include "ui/toolkit/SkinImageHandButton.h"

CUrlAlertPage::CUrlAlertPage(const CamPageContext& context, QWidget* parent)
    : CAlertPage(kTemplateId, context, parent) {
    Label("Url Address", {37, 20, 200, 22});
    m_url = Edit(kUrl, {37, 46, 330, 24});
    ReportEdits(m_url);
    connect(Button(kTest, "Test", 109, 83), &CSkinButtonBase::Command, this, [this] { OnTest(); });
    connect(Button(kPaste, "Paste", 195, 83), &CSkinButtonBase::Command, this, [this] { OnPaste(); });
    connect(Button(kCopy, "Copy", 281, 83), &CSkinButtonBase::Command, this, [this] { OnCopy(); });
    UseControlPlates(this, kPlate);
}

void CUrlAlertPage::Load(const CCameraData& camera) {
    m_url->setText(QString::fromStdString(camera.m_alertType.m_strAlertUrl));
}

void CUrlAlertPage::Save(CCameraData& camera) const {
    camera.m_alertType.m_strAlertUrl = m_url->text().toStdString();
}

void CUrlAlertPage::OnCopy() {
    if (QClipboard* clipboard = QApplication::clipboard()) clipboard->setText(m_url->text());
}

void CUrlAlertPage::OnPaste() {
    m_url->paste();
    // The paste goes in at the cursor or over the selection, so the whole box is read back instead
    // of the clipboard text.
    if (m_ctx.camera) m_ctx.camera->m_alertType.m_strAlertUrl = m_url->text().toStdString();
    PageChanged();
}

std::string CUrlAlertPage::TestAddress(const QString& text) {
    // Any case of the scheme counts, so "HTTP://" is not doubled.
    return (text.contains("http://", Qt::CaseInsensitive) ? text : "http://" + text).toStdString();
}

void CUrlAlertPage::OnTest() {
    // With no hub function the click does nothing; otherwise only an answer of 1 counts as
    // success.
    if (!m_ctx.hub.openUrl) return;
    ShowResult(m_ctx.hub.openUrl(TestAddress(m_url->text())) == 1 ? "Fire the URL alert successfully."
                                                                  : "Failed to fire the URL alert.");
}
