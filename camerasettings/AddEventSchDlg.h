#pragma once
#include "camerasettings/EventSchDlg.h"

// "Add Scheduler" (template 409): a new event, dated now until changed. UI thread.
class CAddEventSchDlg : public CEventSchDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 409;
    static constexpr int kDate = 1340;
    static constexpr int kTime = 1341;
    explicit CAddEventSchDlg(QWidget* parent = nullptr)
        : CEventSchDlg(kTemplateId, "Add Scheduler", kDate, kTime, "Time(hh:mm)", parent) {}
};
