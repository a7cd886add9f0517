#pragma once
#include "appsettings/RemotePeriodsDlg.h"

// "Remote Report Setting" (template 771): what the remote viewer may read, and when.
class CRR1125Dlg : public CRemotePeriodsDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 771;
    enum ControlIdNumber {
        kEnable = 1891,
        kLog = 1888,
        kStatistics = 1889,
        kFiles = 1890,
        kAnyTime = 1892,
        kInPeriods = 1893,
        kList = 1869,
        kAdd = 1870,
        kEdit = 1871,
        kCopy = 1872,
        kDelete = 1873,
        kDeleteAll = 1874,
    };

    explicit CRR1125Dlg(CSysDataStore& store, QWidget* parent = nullptr);
};
