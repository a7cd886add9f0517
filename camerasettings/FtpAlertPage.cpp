/*
 * Edits the upload part of a camera's alert settings and can try it out before it is saved. Load
 * and Save carry the values between the camera record and the controls, and edits are reported to
 * the dialog as they happen. OnTest collects the controls into a separate settings object for the
 * hub's upload test, leaving the camera record alone. The prefix field follows its check box, both
 * on a click and on loading.
 */
#include "camerasettings/FtpAlertPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "core/CameraData.h"
#include "dialogkit/AppSettingsText.h"
#include "dialogkit/ControlPlates.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinImageHandButton.h"

CFtpAlertPage::CFtpAlertPage(const CamPageContext& context, QWidget* parent)
    : CAlertPage(kTemplateId, context, parent) {
    constexpr int kLabelX = 14, kLabelW = 110, kEditX = 128, kEditW = 258;
    int y = 8;
    // Adds a label, returns its top and moves y down 25. Six calls use the tops 8 to 133 and leave
    // y at 158, from which the prefix controls and the note are placed. Another row would push
    // those down, but not the Test button, which has its own fixed position.
    const auto row = [&](const char* text) {
        Label(text, {kLabelX, y, kLabelW, 22});
        const int top = y;
        y += 25;
        return top;
    };
    m_server = Edit(kServer, {kEditX, row("FTP Server"), kEditW, 24});
    m_user = Edit(kUser, {kEditX, row("User Name"), kEditW, 24});
    m_password = Edit(kPassword, {kEditX, row("Password"), kEditW, 24});
    m_password->setEchoMode(QLineEdit::Password);
    m_port = Edit(kPort, {kEditX, row("Port"), 80, 24});
    m_dir = Edit(kDirectory, {kEditX, row("Server Directory"), kEditW, 24});
    m_kind = MakeMediaChoice(kFileKind, kLength, kDurationLabel, kSecondLabel, kEditX, row("Upload File"));
    m_usePrefix = new QCheckBox("Using the following prefix when uploading the snapshot file", this);
    SetControlId(m_usePrefix, kUsePrefix);
    m_usePrefix->setGeometry(6, y - 1, 392, 20);  // clear of the Test button below it
    m_prefix = Edit(kPrefix, {kLabelX, y + 28, 150, 24});
    m_test = Button(kTest, "Test", kTestX, kTestY);
    connect(m_test, &CSkinButtonBase::Command, this, [this] { OnTest(); });
    auto* note = Label(
        "If the prefix is Webcam and the camera is the first in the camera list,then the server side file "
        "name "
        "will be:Webcam1.jpg.If you do not check the prefix box,the file name will be the same as the local.",
        {kLabelX, y + 58, 372, 78});
    note->setWordWrap(true);

    for (QLineEdit* e : {m_server, m_user, m_password, m_port, m_dir, m_prefix}) ReportEdits(e);
    // The clicked signal answers the user alone, so the setChecked in Load does not report an
    // edit. It does not update the prefix field either, which is why Load enables or disables that
    // field itself.
    connect(m_usePrefix, &QCheckBox::clicked, this, [this](bool on) {
        m_prefix->setEnabled(on);
        PageChanged();
    });
    UseControlPlates(this, kPlate);
}

void CFtpAlertPage::Load(const CCameraData& camera) {
    const CAlertType& a = camera.m_alertType;
    m_server->setText(QString::fromStdString(a.m_strFtpServer));
    m_user->setText(QString::fromStdString(a.m_strFtpUser));
    m_password->setText(QString::fromStdString(a.m_strFtpPassword));
    m_port->setText(QString::asprintf("%d", a.m_nFtpPort));
    SelectPosition(m_kind.kind, a.m_nFtpFileType);
    m_dir->setText(QString::fromStdString(a.m_strFtpDir));
    m_usePrefix->setChecked(a.m_bUseFtpPrefix == 1);
    m_prefix->setText(QString::fromStdString(a.m_strFtpPrefix));
    m_prefix->setEnabled(a.m_bUseFtpPrefix == 1);
    SelectNumber(m_kind.length, a.m_nFtpVideoSeconds);
    // Only file type 1 has a length to show; Save stores the length under the same condition.
    m_kind.ShowLength(a.m_nFtpFileType == 1);
}

void CFtpAlertPage::Save(CCameraData& camera) const {
    CAlertType& a = camera.m_alertType;
    a.m_strFtpServer = m_server->text().toStdString();
    a.m_strFtpUser = m_user->text().toStdString();
    a.m_strFtpPassword = m_password->text().toStdString();
    // A port that cannot be read keeps the value already stored.
    if (const auto port = ReadInt32(m_port->text())) a.m_nFtpPort = *port;
    SavePosition(m_kind.kind, a.m_nFtpFileType);
    a.m_strFtpDir = m_dir->text().toStdString();
    a.m_bUseFtpPrefix = m_usePrefix->isChecked() ? 1 : 0;
    // The prefix is stored even with the box unchecked, so the text is still there when the box is
    // checked again.
    a.m_strFtpPrefix = m_prefix->text().toStdString();
    // Depends on the file type written by SavePosition above. For other types the stored length
    // stays as it was.
    if (a.m_nFtpFileType == 1) SaveNumber(m_kind.length, a.m_nFtpVideoSeconds);
}

bool CFtpAlertPage::Testing() const {
    // A disabled Test button stands for a running upload test, so nothing else should disable it.
    return !m_test->isEnabled();
}

void CFtpAlertPage::OnTest() {
    // Starts from default settings: an unreadable port therefore falls back to the default and not
    // to the camera's stored port. The values come from the controls, so edits not yet saved are
    // tested too.
    CAlertType a;
    a.m_strFtpServer = m_server->text().toStdString();
    a.m_strFtpUser = m_user->text().toStdString();
    a.m_strFtpPassword = m_password->text().toStdString();
    if (const auto port = ReadInt32(m_port->text())) a.m_nFtpPort = *port;
    a.m_strFtpDir = m_dir->text().toStdString();
    a.m_strFtpPrefix = m_prefix->text().toStdString();
    a.m_bUseFtpPrefix = m_usePrefix->isChecked() ? 1 : 0;
    SavePosition(m_kind.kind, a.m_nFtpFileType);
    RunTest(m_test, m_ctx.hub.testFtp, a);
}
