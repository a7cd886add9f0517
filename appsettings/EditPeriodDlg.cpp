/*
 * Opens the period dialog filled with an existing period, turning the time texts into picker
 * values.
 */
#include "appsettings/EditPeriodDlg.h"

#include <QComboBox>
#include <QStringList>
#include <QTimeEdit>

namespace {
void SetPicker(QTimeEdit* picker, const std::string& text) {
    if (text.empty()) return;
    const QStringList parts = QString::fromStdString(text).split(':');
    // value() yields an empty string for a missing part, which reads as 0: "08:30" becomes 8, 30
    // and 0 seconds.
    const int hour = parts.value(0).toInt(), minute = parts.value(1).toInt(), second = parts.value(2).toInt();
    picker->setTime(QTime(hour, minute, second));
}
}  // namespace

CEditPeriodDlg::CEditPeriodDlg(int day, const std::string& start, const std::string& stop, QWidget* parent)
    : CPeriodDlg({"Edit Period", kDay, kStart, kStop, "Day of Week:", "Start Time:", "Stop Time:"}, parent) {
    Day()->setCurrentIndex(day >= 0 && day <= 6 ? day : -1);
    SetPicker(Start(), start);
    SetPicker(Stop(), stop);
}
