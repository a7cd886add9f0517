#pragma once
#include <cstdint>
#include <string>

#include "core/Archive.h"
#include "core/ArchiveStringClearer.h"

// Program-wide options: start-up and tray behaviour, data folders and file-name styles, free-space
// and age limits, camera-tour periods and log options. Building one creates the default data
// folders. Free-space limits are in MB of 1024 KB.
class CGeneralData {
public:
    static constexpr int kTourFlags = 8;
    static constexpr int kCycleSpares = 3;
    // Smallest archived size: 47 int32 and 7 empty strings.
    static constexpr size_t kMinArchivedBytes = 47 * 4 + 7;

    // Defaults, with the folders under the program folder; then creates those three folders
    // (the last level only, failures ignored).
    CGeneralData();

    void ClearStrings() {
        ArchiveStringClearer c;
        Fields(c);
    }

    template <class V>
    void Fields(V& v) {
        v.Int(m_bStartWithWindows, 0);
        v.Int(m_bMinimizeOnStart, 0);
        v.Int(m_bShowNotification, 0);
        v.Int(m_nGenSpare1, 1);
        v.Int(m_bAlertsOnAtStart, 0);
        v.Int(m_nGenSpare2, 0);
        v.Str(m_strGenSpare1);
        v.Int(m_bAddNewCamerasAtStart, 0);
        v.Str(m_strVideoFolder);     // default set by the constructor
        v.Str(m_strSnapshotFolder);  // default set by the constructor
        v.Str(m_strVideoNameFormat);
        v.Str(m_strSnapNameFormat);
        v.Str(m_strGenSpare2);
        v.Int(m_bMinimizeToTray, 1);
        v.Int(m_bNoLogSaveOnExit, 0);
        v.Int(m_bNoEventLogging, 0);
        v.Int(m_bVideoMinFree, 1);
        v.Int(m_nVideoMinFreeMB, 50);
        v.Int(m_bDeleteOldVideos, 1);
        v.Int(m_nVideoMaxAgeDays, 5);
        v.Int(m_bDeleteOldestVideos, 1);
        v.Int(m_nVideoDeleteBelowMB, 50);
        v.Int(m_bSnapMinFree, 1);
        v.Int(m_nSnapMinFreeMB, 50);
        v.Int(m_bDeleteOldSnaps, 1);
        v.Int(m_nSnapMaxAgeDays, 5);
        v.Int(m_bDeleteOldestSnaps, 1);
        v.Int(m_nSnapDeleteBelowMB, 0);
        v.Int(m_bDeleteOldLogs, 1);
        v.Int(m_nLogMaxAgeDays, 5);
        for (auto& on : m_bTourOn) v.Int(on, 1);
        v.Int(m_nCycle1Std, 10);
        for (auto& spare : m_nCycleSpare) v.Int(spare, 10);
        v.Int(m_nCycle3H, 10);
        v.Int(m_nCycle3V, 10);
        v.Int(m_nCycle4H, 10);
        v.Int(m_nCycle4V, 10);
        v.Int(m_nCycle1At800, 10);
        v.Int(m_nCycle1At1024, 10);
        v.Int(m_nCycle4At800, 10);
        v.Int(m_nCycle4At1024, 10);
        v.Int(m_nCycle9At800, 10);
        v.Int(m_nCycle9At1024, 10);
        v.Str(m_strLogFolder);  // default set by the constructor
        v.Int(m_bWelcomeAtStart, 1);
    }

    int32_t m_bStartWithWindows;
    int32_t m_bMinimizeOnStart;
    int32_t m_bShowNotification;
    int32_t m_nGenSpare1;
    int32_t m_bAlertsOnAtStart;
    int32_t m_nGenSpare2;
    std::string m_strGenSpare1;
    int32_t m_bAddNewCamerasAtStart;
    std::string m_strVideoFolder;
    std::string m_strSnapshotFolder;
    std::string m_strVideoNameFormat;  // "YYMMDD-HHMMSS", "Lookwright-YYMMDD-HHMMSS", "MMDD-HHMMSS" or ""
    std::string m_strSnapNameFormat;   // same values
    std::string m_strGenSpare2;
    int32_t m_bMinimizeToTray;
    int32_t m_bNoLogSaveOnExit;
    int32_t m_bNoEventLogging;
    int32_t m_bVideoMinFree;
    int32_t m_nVideoMinFreeMB;
    int32_t m_bDeleteOldVideos;
    int32_t m_nVideoMaxAgeDays;
    int32_t m_bDeleteOldestVideos;
    int32_t m_nVideoDeleteBelowMB;
    int32_t m_bSnapMinFree;
    int32_t m_nSnapMinFreeMB;
    int32_t m_bDeleteOldSnaps;
    int32_t m_nSnapMaxAgeDays;
    int32_t m_bDeleteOldestSnaps;
    int32_t m_nSnapDeleteBelowMB;
    int32_t m_bDeleteOldLogs;
    int32_t m_nLogMaxAgeDays;
    int32_t m_bTourOn[kTourFlags];
    int32_t m_nCycle1Std;  // tour periods in seconds; readers treat <= 0 as off
    int32_t m_nCycleSpare[kCycleSpares];
    int32_t m_nCycle3H;
    int32_t m_nCycle3V;
    int32_t m_nCycle4H;
    int32_t m_nCycle4V;
    int32_t m_nCycle1At800;
    int32_t m_nCycle1At1024;
    int32_t m_nCycle4At800;
    int32_t m_nCycle4At1024;
    int32_t m_nCycle9At800;
    int32_t m_nCycle9At1024;
    std::string m_strLogFolder;
    int32_t m_bWelcomeAtStart;
};
