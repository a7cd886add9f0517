/*
 * Fills the shared periods dialog's Layout with control ids, texts and member pointers into
 * CRemoteCtrlData; the loading, editing and saving they drive all happen in CRemotePeriodsDlg.
 */
#include "appsettings/RR1125Dlg.h"

// The braces fill Layout by position, so the values must keep its declaration order; swapping two
// neighbours of one type, such as kAdd and kEdit, would still compile.
CRR1125Dlg::CRR1125Dlg(CSysDataStore& store, QWidget* parent)
    : CRemotePeriodsDlg(
          {"Remote Report Setting",
           kEnable,
           "Enable Remote Report",
           &CRemoteCtrlData::m_bReportOn,
           {{kLog, "Enable remote access of the local log  from Quarvel Farlook",
             &CRemoteCtrlData::m_bReportLog},
            {kStatistics, "Enable remote access of the local statistics  from Quarvel Farlook",
             &CRemoteCtrlData::m_bReportStatistics},
            {kFiles, "Enable remote access of the local snapshot and video file from Quarvel Farlook",
             &CRemoteCtrlData::m_bReportFiles}},
           kAnyTime,
           kInPeriods,
           "Enable remote report at any time",
           "Enable remote report only in the following schedulers",
           &CRemoteCtrlData::m_bReportInPeriods,
           &CRemoteCtrlData::m_reportPeriods,
           kList,
           kAdd,
           kEdit,
           kCopy,
           kDelete,
           kDeleteAll},
          store, parent) {}
