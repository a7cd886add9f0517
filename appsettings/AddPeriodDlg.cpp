/*
 * Opens the period dialog with its own texts and control ids, on today's weekday, where Sunday is
 * index 0.
 */
#include "appsettings/AddPeriodDlg.h"

#include <QComboBox>
#include <QDate>

CAddPeriodDlg::CAddPeriodDlg(QWidget* parent)
    : CPeriodDlg({"Add Period", kDay, kStart, kStop, "Day of the Week", "Start Time(Hour:Minute)",
                  "Stop Time(Hour:Minute)"},
                 parent) {
    Day()->setCurrentIndex(QDate::currentDate().dayOfWeek() % 7);  // Qt counts Sunday as 7
}
