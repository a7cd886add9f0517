#pragma once
#include "appsettings/PeriodDlg.h"

// "Add Period" (template 405): starts on today's weekday with both pickers at the current time.
class CAddPeriodDlg : public CPeriodDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 405;
    enum ControlIdNumber { kDay = 1817, kStart = 1277, kStop = 1189 };

    explicit CAddPeriodDlg(QWidget* parent = nullptr);
};
