#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Archive.h"
#include "core/BackupSetData.h"
#include "core/CameraData.h"
#include "core/GeneralData.h"
#include "core/LogFile.h"
#include "core/LogQueue.h"
#include "core/RemoteCtrlData.h"
#include "core/RemoteMonitorData.h"

// The root of kelvane's persisted settings. Its Fields list is the archive order of SysData.dat.
// It also holds the log, which is never archived.
class CSysData {
public:
    // Every record's defaults; the log writes to the default log folder until told otherwise.
    CSysData();
    CSysData(const CSysData&) = delete;
    CSysData& operator=(const CSysData&) = delete;

    // Empties every string of the tree (credentials, folders, name styles and the rest), for the
    // exit sequence once nothing reads the settings any more; the file is unaffected.
    void ClearStrings();

    template <class V>
    void Fields(V& v) {
        v.Str(m_strReserved);
        v.Int(m_nReserved1, 0);
        v.Int(m_nReserved2, 0);
        v.StrList(m_spareList1);
        v.StrList(m_spareList2);
        v.StrList(m_spareList3);
        v.StrList(m_spareList4);
        v.Int(m_nViewMode, 1);
        v.Int(m_nSpare, 1);
        v.StrList(m_spareList5);
        v.List(m_cameras, CCameraData::kMinArchivedBytes);
        v.Record(m_remoteMonitor);
        v.Record(m_general);
        v.Record(m_remoteCtrl);
        v.Time(m_timePeriodStart, m_timePeriodStart);
        v.Record(m_backup);
    }

    std::string m_strReserved;
    int32_t m_nReserved1 = 0;
    int32_t m_nReserved2 = 0;
    std::vector<std::string> m_spareList1, m_spareList2, m_spareList3, m_spareList4;
    int32_t m_nViewMode = 1;  // layout 1..15 shown at the next start; readers bound it
    int32_t m_nSpare = 1;
    std::vector<std::string> m_spareList5;
    std::vector<CCameraData> m_cameras;
    CRemoteMonitorData m_remoteMonitor;
    CGeneralData m_general;
    CRemoteCtrlData m_remoteCtrl;
    int64_t m_timePeriodStart = 0;  // origin of the cycle period rules
    CBackupSetData m_backup;

    // Not archived.
    CLogFile m_logFile;               // used only through m_logLines
    CLogQueue m_logLines{m_logFile};  // the in-memory log queue
};
