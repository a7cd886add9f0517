#pragma once
#include <cstdint>
#include <string>

#include "core/Archive.h"
#include "core/ArchiveStringClearer.h"

// The backup job: destination, schedule, which kinds of files, copy or move.
class CBackupSetData {
public:
    // Smallest archived size: 15 int32 and an empty destination.
    static constexpr size_t kMinArchivedBytes = 15 * 4 + 1;

    CBackupSetData() {
        ArchiveDefaults d;
        Fields(d);
    }

    void ClearStrings() {
        ArchiveStringClearer c;
        Fields(c);
    }

    template <class V>
    void Fields(V& v) {
        v.Str(m_strDestFolder);
        v.Int(m_nKind, 1);
        v.Int(m_bAtExit, 0);
        v.Int(m_nHourlyMinute, 0);
        v.Int(m_nDailyHour, 0);
        v.Int(m_nDailyMinute, 0);
        v.Int(m_nWeekDay, 0);
        v.Int(m_nWeeklyHour, 0);
        v.Int(m_nWeeklyMinute, 0);
        v.Int(m_bSnapshots, 1);
        v.Int(m_bVideos, 1);
        v.Int(m_bDataFile, 0);
        v.Int(m_bLogs, 1);
        v.Int(m_bMoveSnapshots, 0);
        v.Int(m_bMoveVideos, 0);
        v.Int(m_bEnabled, 0);
    }

    std::string m_strDestFolder;
    int32_t m_nKind;  // 0 every hour, 1 every day, 2 every week
    int32_t m_bAtExit;
    int32_t m_nHourlyMinute;  // kind 0
    int32_t m_nDailyHour;     // kind 1
    int32_t m_nDailyMinute;
    int32_t m_nWeekDay;  // kind 2, 0 = Sunday
    int32_t m_nWeeklyHour;
    int32_t m_nWeeklyMinute;
    int32_t m_bSnapshots;
    int32_t m_bVideos;
    int32_t m_bDataFile;
    int32_t m_bLogs;
    int32_t m_bMoveSnapshots;  // 1 move, 0 copy; logs and the settings file are always copied
    int32_t m_bMoveVideos;
    int32_t m_bEnabled;
};
