/*
 * Describes one remote settings page as data and passes it to CRemotePeriodsDlg: captions, control
 * ids and pointers to the CRemoteCtrlData members they belong to.
 */
#include "appsettings/RC1125Dlg.h"

// The braces fill the base's description by position, so a new or moved entry must follow its
// member order. Each option row ties a control id and a caption to one flag.
CRC1125Dlg::CRC1125Dlg(CSysDataStore& store, QWidget* parent)
    : CRemotePeriodsDlg(
          {"Remote Control Setting",
           kEnable,
           "Enable Remote Control",
           &CRemoteCtrlData::m_bCtrlOn,
           {{kMonitorSettings, "Enable control of the remote monitor setting  from Quarvel Farlook",
             &CRemoteCtrlData::m_bCtrlMonitor},
            {kReportSettings, "Enable control of the remote report setting  from Quarvel Farlook",
             &CRemoteCtrlData::m_bCtrlReport},
            {kCameraSettings, "Enable control of the camera setting from Quarvel Farlook",
             &CRemoteCtrlData::m_bCtrlCameras}},
           kAnyTime,
           kInPeriods,
           "Enable remote control at any time",
           "Enable remote control only in the following schedulers",
           &CRemoteCtrlData::m_bCtrlInPeriods,
           &CRemoteCtrlData::m_ctrlPeriods,
           kList,
           kAdd,
           kEdit,
           kCopy,
           kDelete,
           kDeleteAll},
          store, parent) {}
