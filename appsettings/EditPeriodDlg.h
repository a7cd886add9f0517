#pragma once
#include <string>

#include "appsettings/PeriodDlg.h"

// "Edit Period" (template 406): starts on the given weekday (none for an index outside 0..6) and
// times ("HH:MM", or "HH:MM:SS"); an empty time leaves its picker at the current time.
class CEditPeriodDlg : public CPeriodDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 406;
    enum ControlIdNumber { kDay = 1820, kStart = 1818, kStop = 1819 };

    CEditPeriodDlg(int day, const std::string& start, const std::string& stop, QWidget* parent = nullptr);
};
