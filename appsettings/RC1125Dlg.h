#pragma once
#include "appsettings/RemotePeriodsDlg.h"

// "Remote Control Setting" (template 772): what the remote viewer may change, and when.
class CRC1125Dlg : public CRemotePeriodsDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 772;
    enum ControlIdNumber {
        kEnable = 1832,
        kMonitorSettings = 1827,
        kReportSettings = 1828,
        kCameraSettings = 1829,
        kAnyTime = 1894,
        kInPeriods = 1895,
        kList = 1862,
        kAdd = 1864,
        kEdit = 1865,
        kCopy = 1866,
        kDelete = 1867,
        kDeleteAll = 1868,
    };

    explicit CRC1125Dlg(CSysDataStore& store, QWidget* parent = nullptr);
};
