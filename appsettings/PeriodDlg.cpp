/*
 * Builds a form for a weekday and two times, and checks it when OK is pressed. A derived class
 * supplies captions and control ids through Layout. The constructor does not put m_nDay,
 * m_strStart or m_strStop into the controls; here values only travel outwards, in accept, and
 * presetting can go through Day, Start and Stop.
 */
#include "appsettings/PeriodDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <cstdio>

#include "dialogkit/AppSettingsText.h"
#include "platform/app/MessageBox.h"
#include "ui/toolkit/ControlId.h"

namespace {
// Zero padding, as in "09:05", makes text order the same as time order.
std::string HourMinute(const QTime& t) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", t.hour(), t.minute());
    return text;
}
}  // namespace

CPeriodDlg::CPeriodDlg(const Layout& layout, QWidget* parent) : QDialog(parent) {
    setWindowTitle(layout.title);
    auto label = [this](const char* text, int y) { (new QLabel(text, this))->setGeometry(14, y, 190, 24); };
    label(layout.dayCaption, 14);
    m_day = new QComboBox(this);
    SetControlId(m_day, layout.day);
    m_day->addItems({"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"});
    m_day->setGeometry(210, 14, 140, 24);
    label(layout.startCaption, 48);
    label(layout.stopCaption, 82);
    m_start = new QTimeEdit(QTime::currentTime(), this);
    m_stop = new QTimeEdit(QTime::currentTime(), this);
    SetControlId(m_start, layout.start);
    SetControlId(m_stop, layout.stop);
    for (QTimeEdit* picker : {m_start, m_stop}) picker->setDisplayFormat("HH:mm");
    m_start->setGeometry(210, 48, 100, 24);
    m_stop->setGeometry(210, 82, 100, 24);
    auto* ok = new QPushButton("OK", this);
    SetControlId(ok, 1);
    ok->setGeometry(80, 124, 80, 26);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CPeriodDlg::accept);
    auto* cancel = new QPushButton("Cancel", this);
    SetControlId(cancel, 2);
    cancel->setGeometry(200, 124, 80, 26);
    connect(cancel, &QPushButton::clicked, this, &CPeriodDlg::reject);
    resize(370, 164);
}

void CPeriodDlg::accept() {
    const QTime start = m_start->time(), stop = m_stop->time();
    // The members are filled before the checks, so a refused OK changes them too; rely on them
    // only once the dialog was accepted.
    m_strStart = HourMinute(start);
    m_strStop = HourMinute(stop);
    m_nDay = m_day->currentIndex();
    // Whole minutes of the day, as the entry holds them.
    if (start.hour() * 60 + start.minute() >= stop.hour() * 60 + stop.minute()) {
        MessageBox(kSettingsBoxTitle, "The start time must be less than the stop time.");
        return;
    }
    if (m_nDay < 0 || m_nDay > 6) {
        MessageBox(kSettingsBoxTitle, "Please select the day of the week.");
        return;
    }
    QDialog::accept();
}
