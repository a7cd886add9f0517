/*
 * Runs the editing of one scheduled event as three texts: date, time and action. The opener calls
 * SetTexts for an existing event and SetSchedulerAlerts for the list, then OnInitDialog to fill
 * the controls, and only then opens the dialog. OnOK turns the controls back into texts and
 * accepts, after which the opener reads them through the getters.
 */
#include "camerasettings/EventSchDlg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>

#include "camerasettings/CamPage.h"
#include "dialogkit/AppSettingsText.h"
#include "dialogkit/ControlPlates.h"
#include "platform/app/Clock.h"
#include "platform/app/FixedWindowSize.h"
#include "platform/app/MessageBox.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"

CEventSchDlg::CEventSchDlg(int templateId, const char* title, int dateId, int timeId, const char* timeLabel,
                           QWidget* parent)
    : QDialog(parent) {
    SetControlId(this, templateId);
    setWindowTitle(title);
    SetFixedWindowSize(*this, QSize(390, 170));
    QPalette p = palette();
    p.setColor(QPalette::Window, CCamPage::kPlate);
    setPalette(p);
    setAutoFillBackground(true);
    const auto label = [this](const char* text, int y) {
        auto* l = new QLabel(text, this);
        l->setGeometry(14, y, 110, 22);
    };
    label("Date:", 14);
    m_date = new QDateEdit(this);
    SetControlId(m_date, dateId);
    m_date->setDisplayFormat("yyyy-MM-dd");
    m_date->setGeometry(128, 13, 120, 24);
    label(timeLabel, 46);
    m_time = new QTimeEdit(this);
    SetControlId(m_time, timeId);
    m_time->setGeometry(128, 45, 120, 24);
    label("Action", 78);
    m_action = new QComboBox(this);
    SetControlId(m_action, kAction);
    m_action->setEditable(true);
    // Typed actions are used as they stand but are not added to the list.
    m_action->setInsertPolicy(QComboBox::NoInsert);
    m_action->setGeometry(128, 77, 250, 24);
    auto* ok = MakeDialogButton(this, 1, "OK", {100, 128, 76, 24});
    auto* cancel = MakeDialogButton(this, 2, "Cancel", {214, 128, 76, 24});
    connect(ok, &CSkinButtonBase::Command, this, [this] { OnOK(); });
    connect(cancel, &CSkinButtonBase::Command, this, [this] { reject(); });
    UseControlPlates(this, CCamPage::kPlate);
}

QStringList CEventSchDlg::Actions(int schedulerAlerts) {
    QStringList list = {"Start Remote Video Monitoring", "Stop Remote Video Monitoring"};
    // Only the value 1 adds the alert actions; the two monitoring actions are offered in every
    // case.
    if (schedulerAlerts == 1)
        list << "Fire Snapshot Alert"
             << "Fire Video Alert"
             << "Fire FTP Alert"
             << "Fire Email Alert"
             << "Fire URL Alert"
             << "Fire Sound Alert"
             << "Fire Run Exe Alert";
    return list;
}

void CEventSchDlg::SetTexts(const std::string& date, const std::string& time, const std::string& action) {
    m_strDate = date;
    m_strTime = time;
    m_strAction = action;
}

// Must run after the setters, since it reads their values once. The pickers start at the current
// date and time, and a set text replaces that only if it parses, so an empty or malformed text
// leaves now showing.
void CEventSchDlg::OnInitDialog() {
    m_time->setDisplayFormat("HH:mm");
    const QDateTime now = QDateTime::fromSecsSinceEpoch(NowSeconds());
    m_date->setDate(now.date());
    m_time->setTime(now.time());
    if (!m_strTime.empty()) {
        QTime t = QTime::fromString(QString::fromStdString(m_strTime), "HH:mm");
        // Times with seconds are accepted too: "08:30:15" fails the first format, parses here, and
        // is shown as 08:30. OnOK then writes "08:30", so the seconds are dropped.
        if (!t.isValid()) t = QTime::fromString(QString::fromStdString(m_strTime), "HH:mm:ss");
        if (t.isValid()) m_time->setTime(t);
    }
    if (!m_strDate.empty()) {
        const QDate d = QDate::fromString(QString::fromStdString(m_strDate), "yyyy-MM-dd");
        if (d.isValid()) m_date->setDate(d);
    }
    m_action->clear();
    m_action->addItems(Actions(m_bSchedulerAlerts));
    m_action->setCurrentIndex(0);
    // Set after the index, because choosing an index replaces the edit text. An action that is not
    // in the list is still shown this way.
    if (!m_strAction.empty()) m_action->setEditText(QString::fromStdString(m_strAction));
}

void CEventSchDlg::OnOK() {
    const QString action = m_action->currentText();
    // The scheduler page joins the parts with "|" and splits them again at the same character, so
    // a bar inside the action would cut it short. Refusing leaves the dialog open and the three
    // texts unchanged.
    if (action.contains('|')) {
        MessageBox(kSettingsBoxTitle, kBarRefused);
        return;
    }
    const QTime t = m_time->time();
    const QDate d = m_date->date();
    // Zero padding gives each moment a single spelling, such as "08:05", which the page's
    // comparison of whole entries relies on to find duplicates.
    m_strTime = QString::asprintf("%02d:%02d", t.hour(), t.minute()).toStdString();
    m_strDate = QString::asprintf("%02d-%02d-%02d", d.year(), d.month(), d.day()).toStdString();
    m_strAction = action.toStdString();
    accept();
}
