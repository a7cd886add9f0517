#include "viewer/GenBasicPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>

#include "dialogkit/ControlPlates.h"
#include "platform/media/CompressorTable.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"
#include "viewer/CodecDlg.h"
#include "viewer/GeneralData.h"

namespace kelview {
namespace {
CGenBasicPage::CodecPicker& TestPicker() {
    static CGenBasicPage::CodecPicker picker;
    return picker;
}

// Leading-digits conversion: "12ab" gives 12, text without leading digits 0; nothing past 9 digits.
long LeadingNumber(const QString& text) {
    long n = 0;
    int digits = 0;
    for (QChar c : text.trimmed()) {
        if (!c.isDigit() || ++digits > 9) break;
        n = n * 10 + c.digitValue();
    }
    return n;
}

// Blanks and other letters travel encoded, as a browser sends them; a control character is no
// part of a password one can type.
bool HasControl(const QString& text) {
    for (QChar c : text)
        if (c.category() == QChar::Other_Control) return true;
    return false;
}

QLabel* Label(QWidget* parent, const char* text, const QRect& rect) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(rect);
    return label;
}
}  // namespace

void CGenBasicPage::SetCodecPickerForTest(CodecPicker picker) {
    TestPicker() = std::move(picker);
}

CGenBasicPage::CGenBasicPage(CGeneralData& live, std::function<void()> changed, QWidget* parent)
    : CAnchorDialog(kTemplateId, parent), m_live(live) {
    using Row = SwitchBoxes<CGeneralData>::Row;
    const std::vector<Row> rows = {
        {1324, "Start on windows startup", &CGeneralData::m_bStartWithWindows, true},
        {1325, "Minimize on startup", &CGeneralData::m_bMinimizeOnStart, true},
        {1326, "Show notification dialog(Lower-Right corner)", &CGeneralData::m_bShowNotification, false},
        {1327, "Enable alert automatically on startup", &CGeneralData::m_bAlertsOnStart, true},
        {1328, "Enable remote monitor automatically on startup", &CGeneralData::m_bMonitorOnStart, true},
        {1329, "Search new camera and add the new ", &CGeneralData::m_bAddNewCameras, false},
        {1330, "Minimize to the system tray", &CGeneralData::m_bMinimizeToTray, false},
        {1569, "Donot save the log to the log file when exiting", &CGeneralData::m_bNoLogSaveOnExit, false},
        {1570, "Disable event logging to improve the application", &CGeneralData::m_bNoEventLog, false},
    };
    m_skin.LoadFromResource(kSkinId);
    resize(m_skin.IsEmpty() ? QSize(600, 355) : m_skin.GetSizeInPixels());
    m_switches.Build(this, rows, 14, 28, changed);

    // The server: address, port and login.
    int y = 132;
    Label(this, "Lookwright IP Address:", QRect(30, y, 170, 22));
    auto* address = new QWidget(this);
    SetControlId(address, kAddress);
    address->setGeometry(200, y, 180, 22);
    const auto* octet = new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), address);
    for (int i = 0; i < 4; ++i) {
        m_octets[i] = new QLineEdit(address);
        m_octets[i]->setValidator(octet);
        m_octets[i]->setAlignment(Qt::AlignCenter);
        m_octets[i]->setGeometry(i * 45, 0, 36, 22);
        if (i < 3) Label(address, ".", QRect(i * 45 + 38, 0, 6, 22));
    }
    Label(this, "Port No:", QRect(400, y, 70, 22));
    m_port = new QLineEdit(this);
    SetControlId(m_port, kPort);
    m_port->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), m_port));
    m_port->setGeometry(470, y, 80, 22);
    y += 30;
    m_login = new QCheckBox("Need the user name and password", this);
    SetControlId(m_login, kNeedLogin);
    m_login->setAttribute(Qt::WA_TranslucentBackground);
    m_login->setGeometry(30, y, 300, 22);
    connect(m_login, &QCheckBox::clicked, this, &CGenBasicPage::OnNeedLogin);
    y += 28;
    Label(this, "User Name", QRect(50, y, 90, 22));
    m_user = new QLineEdit(this);
    SetControlId(m_user, kUserName);
    m_user->setGeometry(140, y, 150, 22);
    Label(this, "Password", QRect(310, y, 80, 22));
    m_password = new QLineEdit(this);
    SetControlId(m_password, kPassword);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setGeometry(390, y, 150, 22);

    // The picture rate and the recording compressor.
    y += 36;
    Label(this, "Requested Frame Per Second (FPS)", QRect(30, y, 260, 22));
    m_rate = new QComboBox(this);
    SetControlId(m_rate, kRate);
    m_rate->setEditable(true);
    m_rate->setInsertPolicy(QComboBox::NoInsert);
    for (int n = 1; n <= 5; ++n) m_rate->addItem(QString::number(n));
    m_rate->setGeometry(290, y, 60, 22);
    y += 34;
    m_codec = new QLineEdit(this);
    SetControlId(m_codec, kCodecName);
    m_codec->setReadOnly(true);
    m_codec->setFrame(false);
    m_codec->setGeometry(30, y, 360, 22);
    m_select = MakeDialogButton(this, kSelectCodec, "Select", QRect(30, 285, 76, 24));
    connect(m_select, &CSkinButtonBase::Command, this, &CGenBasicPage::OnSelectCodec);
    UseLightText(this);
    // The name box keeps its normal background, so its text reads on any skin.
    m_codec->setStyleSheet("QLineEdit { background: white; color: black; }");
}

void CGenBasicPage::Load(const CGeneralData& general) {
    m_switches.Load(general);
    // An address that is not four dotted parts shows cleared; the other controls load all the same.
    const QStringList parts = QString::fromStdString(general.m_strServerAddress).split('.');
    for (int i = 0; i < 4; ++i)
        m_octets[i]->setText(parts.size() == 4 ? QString::number(LeadingNumber(parts[i])) : QString());
    m_port->setText(QString::number(general.m_nServerPort));
    const bool login = general.m_bLogin == 1;
    m_login->setChecked(login);
    m_user->setText(QString::fromStdString(general.m_strUserName));
    m_password->setText(QString::fromStdString(general.m_strPassword));
    m_user->setEnabled(login);
    m_password->setEnabled(login);
    const int rate = general.m_nFramesPerSecond;
    m_rate->setCurrentIndex(rate >= 1 && rate <= 5 ? rate - 1 : -1);
    m_codec->setText(QString::fromStdString(general.m_strCodecName));
}

std::string CGenBasicPage::Check() const {
    for (QLineEdit* octet : m_octets)
        if (LeadingNumber(octet->text()) > 255) return "Each part of the IP address must be from 0 to 255.";
    const long port = LeadingNumber(m_port->text());
    if (port < 1 || port > 65535) return "The port number must be from 1 to 65535.";
    if (HasControl(m_user->text()) || HasControl(m_password->text()))
        return "The user name and the password cannot hold control characters.";
    return "";
}

void CGenBasicPage::Save(CGeneralData& general) const {
    std::string address;
    for (int i = 0; i < 4; ++i)
        address += (i ? "." : "") + std::to_string(LeadingNumber(m_octets[i]->text()));
    general.m_strServerAddress = address;
    general.m_nServerPort = static_cast<int32_t>(LeadingNumber(m_port->text()));
    general.m_bLogin = m_login->isChecked() ? 1 : 0;
    general.m_strUserName = m_user->text().toStdString();
    general.m_strPassword = m_password->text().toStdString();
    m_switches.Save(general);
    general.m_strCodecName = m_codec->text().toStdString();
    // A name no compressor here carries keeps the codes it had.
    if (const CompressorInfo* row = FindCompressorByName(general.m_strCodecName)) {
        general.m_dwCodecHandler = static_cast<int32_t>(row->handler);
        general.m_dwStreamType = CGeneralData::kCodeVids;
    }
    if (m_rate->currentIndex() >= 0 && m_rate->currentText() == m_rate->itemText(m_rate->currentIndex()))
        general.m_nFramesPerSecond = m_rate->currentIndex() + 1;
}

void CGenBasicPage::OnNeedLogin() {
    m_user->setEnabled(m_login->isChecked());
    m_password->setEnabled(m_login->isChecked());
}

void CGenBasicPage::OnSelectCodec() {
    std::string chosen;
    if (TestPicker()) {
        chosen = TestPicker()(m_live.m_strCodecName);
    } else {
        CVCCodecDlg chooser;
        if (!m_live.m_strCodecName.empty()) chooser.SetCurrent(m_live.m_strCodecName);
        if (chooser.exec() == QDialog::Accepted && chooser.Chosen()) chosen = chooser.Chosen()->name;
    }
    if (chosen.empty()) return;
    m_live.m_strCodecName = chosen;
    m_codec->setText(QString::fromStdString(chosen));
}

void CGenBasicPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_skin.Render(painter, rect(), CJpegPicture::kFitted);
}

}  // namespace kelview
