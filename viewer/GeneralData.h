#pragma once
#include <cstdint>
#include <string>

#include "core/Archive.h"

namespace kelview {

// The viewer's program-wide options. The first 54 items sit where kelvane's general-options record
// keeps its own (same types, same order), so the two archives line up by position; the names and
// several defaults are the viewer's. Items 55 on are the connection, login, rate and codec.
// Building one creates the default data folders.
class CGeneralData {
public:
    CGeneralData();

    template <class V>
    void Fields(V& v) {
        v.Int(m_bStartWithWindows, 0);
        v.Int(m_bMinimizeOnStart, 0);
        v.Int(m_bShowNotification, 0);
        v.Int(m_nReserved1, 1);
        v.Int(m_bAlertsOnStart, 0);
        v.Int(m_bMonitorOnStart, 0);
        v.Str(m_strReserved1);
        v.Int(m_bAddNewCameras, 1);
        v.Str(m_strVideoFolder);     // default set by the constructor
        v.Str(m_strSnapshotFolder);  // default set by the constructor
        v.Str(m_strVideoNameFormat);
        v.Str(m_strSnapshotNameFormat);
        v.Str(m_strReserved2);
        v.Int(m_bMinimizeToTray, 1);
        v.Int(m_bNoLogSaveOnExit, 0);
        v.Int(m_bNoEventLog, 0);
        v.Int(m_bVideoFreeSpaceCheck, 1);
        v.Int(m_nVideoFreeSpaceMB, 50);
        v.Int(m_bDeleteOldVideos, 1);
        v.Int(m_nVideoMaxAgeDays, 5);
        v.Int(m_bDeleteOldestVideos, 1);
        v.Int(m_nVideoMinFreeMB, 50);
        v.Int(m_bSnapshotFreeSpaceCheck, 1);
        v.Int(m_nSnapshotFreeSpaceMB, 50);
        v.Int(m_bDeleteOldSnapshots, 1);
        v.Int(m_nSnapshotMaxAgeDays, 5);
        v.Int(m_bDeleteOldestSnapshots, 1);
        v.Int(m_nSnapshotMinFreeMB, 0);
        v.Int(m_bDeleteOldLogs, 1);
        v.Int(m_nLogMaxAgeDays, 5);
        v.Int(m_bCycleSingle, 1);
        for (auto& r : m_nReservedFlags) v.Int(r, 1);
        v.Int(m_bCycleSplit, 1);
        v.Int(m_nReserved7, 1);
        v.Int(m_nCycleSecStandard, 10);
        for (auto& r : m_nReservedPeriods) v.Int(r, 10);
        v.Int(m_nCycleSec3H, 10);
        v.Int(m_nCycleSec3V, 10);
        v.Int(m_nCycleSec4H, 10);
        v.Int(m_nCycleSec4V, 10);
        v.Int(m_nCycleSec1At800, 10);
        v.Int(m_nCycleSec1At1024, 10);
        v.Int(m_nCycleSec4At800, 10);
        v.Int(m_nCycleSec4At1024, 10);
        v.Int(m_nCycleSec9At800, 10);
        v.Int(m_nCycleSec9At1024, 10);
        v.Str(m_strLogFolder);  // default set by the constructor
        v.Int(m_nServerPort, 8099);
        v.Str(m_strServerAddress);
        v.Int(m_bLogin, 0);
        v.Str(m_strUserName);
        v.Str(m_strPassword);
        v.Int(m_nFramesPerSecond, 1);
        v.Str(m_strCodecName, "Microsoft Video 1");
        v.Int(m_dwCodecHandler, kCodeMSVC);
        v.Int(m_dwStreamType, kCodeVids);
    }

    // Four-character codes, first character in the lowest byte.
    static constexpr int32_t kCodeMSVC = 'M' | 'S' << 8 | 'V' << 16 | 'C' << 24;
    static constexpr int32_t kCodeVids = 'v' | 'i' << 8 | 'd' << 16 | 's' << 24;

    int32_t m_bStartWithWindows;
    int32_t m_bMinimizeOnStart;
    int32_t m_bShowNotification;
    int32_t m_nReserved1;
    int32_t m_bAlertsOnStart;
    int32_t m_bMonitorOnStart;
    std::string m_strReserved1;
    int32_t m_bAddNewCameras;
    std::string m_strVideoFolder;
    std::string m_strSnapshotFolder;
    std::string m_strVideoNameFormat;  // "YYMMDD-HHMMSS", "Lookwright-YYMMDD-HHMMSS", "MMDD-HHMMSS" or other
    std::string m_strSnapshotNameFormat;  // same values
    std::string m_strReserved2;
    int32_t m_bMinimizeToTray;
    int32_t m_bNoLogSaveOnExit;
    int32_t m_bNoEventLog;
    int32_t m_bVideoFreeSpaceCheck;
    int32_t m_nVideoFreeSpaceMB;
    int32_t m_bDeleteOldVideos;
    int32_t m_nVideoMaxAgeDays;
    int32_t m_bDeleteOldestVideos;
    int32_t m_nVideoMinFreeMB;
    int32_t m_bSnapshotFreeSpaceCheck;
    int32_t m_nSnapshotFreeSpaceMB;
    int32_t m_bDeleteOldSnapshots;
    int32_t m_nSnapshotMaxAgeDays;
    int32_t m_bDeleteOldestSnapshots;
    int32_t m_nSnapshotMinFreeMB;
    int32_t m_bDeleteOldLogs;
    int32_t m_nLogMaxAgeDays;
    int32_t m_bCycleSingle;
    int32_t m_nReservedFlags[5];
    int32_t m_bCycleSplit;
    int32_t m_nReserved7;
    int32_t m_nCycleSecStandard;  // cycle periods in seconds; readers treat <= 0 as off
    int32_t m_nReservedPeriods[3];
    int32_t m_nCycleSec3H;
    int32_t m_nCycleSec3V;
    int32_t m_nCycleSec4H;
    int32_t m_nCycleSec4V;
    int32_t m_nCycleSec1At800;
    int32_t m_nCycleSec1At1024;
    int32_t m_nCycleSec4At800;
    int32_t m_nCycleSec4At1024;
    int32_t m_nCycleSec9At800;
    int32_t m_nCycleSec9At1024;
    std::string m_strLogFolder;
    int32_t m_nServerPort;
    std::string m_strServerAddress;  // dotted IPv4
    int32_t m_bLogin;
    std::string m_strUserName;
    std::string m_strPassword;
    int32_t m_nFramesPerSecond;  // readers clamp to 1..5
    std::string m_strCodecName;
    int32_t m_dwCodecHandler;
    int32_t m_dwStreamType;
};

}  // namespace kelview
