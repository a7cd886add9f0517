/*
 * Edits the mail part of a camera's alert settings and can try it out before it is saved. Load
 * copies the record into the controls and Save copies the controls back, while edits in between
 * are reported through ReportEdits. OnTest builds a separate settings object from the controls and
 * passes it to the hub's mail test, so a test leaves the camera record as it was.
 */
#include "camerasettings/EmailAlertPage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "core/CameraData.h"
#include "dialogkit/AppSettingsText.h"
#include "dialogkit/ControlPlates.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinImageHandButton.h"

CEmailAlertPage::CEmailAlertPage(const CamPageContext& context, QWidget* parent)
    : CAlertPage(kTemplateId, context, parent) {
    constexpr int kLabelX = 14, kLabelW = 120, kEditX = 138, kEditW = 250;
    int y = 8;
    // Adds a label and returns its top, then moves y down 29 for the next row. The calls' order is
    // therefore the layout: the first row lands at 8, the second at 37, and the eighth, the
    // attachment, at 211, which leaves y at 240.
    const auto row = [&](const char* text) {
        Label(text, {kLabelX, y, kLabelW, 22});
        const int top = y;
        y += 29;
        return top;
    };
    m_server = Edit(kServer, {kEditX, row("SMTP Server"), kEditW, 24});
    m_port = Edit(kPort, {kEditX, row("Port"), 80, 24});
    m_sender = Edit(kSender, {kEditX, row("Sender Email"), kEditW, 24});
    m_password = Edit(kPassword, {kEditX, row("Password"), kEditW, 24});
    m_password->setEchoMode(QLineEdit::Password);
    m_auth = Combo(kAuth, {kEditX, row("Authentication"), 120, 24}, {"NoLogin", "MD5", "Auth", "Plain"});
    m_recipient = Edit(kRecipient, {kEditX, row("Recipient Email"), kEditW, 24});
    m_message = Edit(kMessage, {kEditX, row("Message"), kEditW, 24});
    m_attach = MakeMediaChoice(kAttach, kLength, kDurationLabel, kSecondLabel, kEditX, row("Attachment"));
    m_test = Button(kTest, "Test", 275, 247);
    connect(m_test, &CSkinButtonBase::Command, this, [this] { OnTest(); });

    for (QLineEdit* e : {m_server, m_port, m_sender, m_password, m_recipient, m_message}) ReportEdits(e);
    ReportEdits(m_auth);
    UseControlPlates(this, kPlate);
}

void CEmailAlertPage::Load(const CCameraData& camera) {
    const CAlertType& a = camera.m_alertType;
    m_server->setText(QString::fromStdString(a.m_strSmtpServer));
    m_port->setText(QString::asprintf("%d", a.m_nSmtpPort));
    m_sender->setText(QString::fromStdString(a.m_strSenderEmail));
    m_password->setText(QString::fromStdString(a.m_strSmtpPassword));
    SelectPosition(m_auth, a.m_nAuthType);
    SelectPosition(m_attach.kind, a.m_nAttachType);
    m_recipient->setText(QString::fromStdString(a.m_strRecipient));
    m_message->setText(QString::fromStdString(a.m_strMailMessage));
    SelectNumber(m_attach.length, a.m_nMailVideoSeconds);
    // The length controls are shown only for attachment type 1, the same type for which Save
    // stores the length.
    m_attach.ShowLength(a.m_nAttachType == 1);
}

void CEmailAlertPage::Save(CCameraData& camera) const {
    CAlertType& a = camera.m_alertType;
    a.m_strSmtpServer = m_server->text().toStdString();
    // Text that does not read as a number leaves the stored port unchanged.
    if (const auto port = ReadInt32(m_port->text())) a.m_nSmtpPort = *port;
    a.m_strSenderEmail = m_sender->text().toStdString();
    a.m_strSmtpPassword = m_password->text().toStdString();
    SavePosition(m_auth, a.m_nAuthType);
    SavePosition(m_attach.kind, a.m_nAttachType);
    a.m_strRecipient = m_recipient->text().toStdString();
    a.m_strMailMessage = m_message->text().toStdString();
    // This tests the type just written by SavePosition above, so it must stay after that call.
    // With another type the stored length is kept.
    if (a.m_nAttachType == 1) SaveNumber(m_attach.length, a.m_nMailVideoSeconds);
}

bool CEmailAlertPage::Testing() const {
    // The button's enabled state is the record of a running test. Disabling the button or the page
    // for another reason would also read as a test under way.
    return !m_test->isEnabled();
}

void CEmailAlertPage::OnTest() {
    CAlertType a;
    a.m_strSmtpServer = m_server->text().toStdString();
    if (a.m_strSmtpServer.empty()) return ShowResult("Please fill the Mail Server Address.");
    if (m_server->text().left(7).toLower() == "http://")
        return ShowResult("Please delete http:// from the Mail Server Address.");
    // An unreadable port leaves the default of the new settings object in place, not the camera's
    // stored port.
    if (const auto port = ReadInt32(m_port->text())) a.m_nSmtpPort = *port;
    a.m_strSenderEmail = m_sender->text().toStdString();
    a.m_strSmtpPassword = m_password->text().toStdString();
    a.m_strRecipient = m_recipient->text().toStdString();
    if (a.m_strRecipient.empty()) return ShowResult("Please fill the Recipient Email Address.");
    SavePosition(m_attach.kind, a.m_nAttachType);
    SavePosition(m_auth, a.m_nAuthType);
    a.m_strMailMessage = m_message->text().toStdString();
    RunTest(m_test, m_ctx.hub.testEmail, a);
}
