#pragma once
#include "camerasettings/EventSchDlg.h"

// "Edit Event Scheduler" (template 305): an existing event's date, minute and action. UI thread.
class CEditEventSchDlg : public CEventSchDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 305;
    static constexpr int kDate = 1189;
    static constexpr int kTime = 1984;
    explicit CEditEventSchDlg(QWidget* parent = nullptr)
        : CEventSchDlg(kTemplateId, "Edit Event Scheduler", kDate, kTime, "Time(hh:mm:ss)", parent) {}
};
