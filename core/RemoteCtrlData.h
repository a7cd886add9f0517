#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Archive.h"
#include "core/ArchiveStringClearer.h"

// Remote-control and remote-report settings: what a remote client may read and change, the
// credentials of each service and the weekday periods in which each is allowed.
class CRemoteCtrlData {
public:
    // Smallest archived size: 12 int32, 4 empty strings, 2 empty lists.
    static constexpr size_t kMinArchivedBytes = 12 * 4 + 4 + 2 * 4;

    CRemoteCtrlData() {
        ArchiveDefaults d;
        Fields(d);
    }

    void ClearStrings() {
        ArchiveStringClearer c;
        Fields(c);
    }

    template <class V>
    void Fields(V& v) {
        v.Int(m_bReportLog, 1);
        v.Int(m_bReportStatistics, 0);
        v.Int(m_bReportFiles, 0);
        v.Str(m_strCtrlUser);
        v.Str(m_strCtrlPassword);
        v.Str(m_strReportUser);
        v.Str(m_strReportPassword);
        v.Int(m_bCtrlAuth, 0);
        v.Int(m_bReportAuth, 0);
        v.Int(m_bReportOn, 1);
        v.Int(m_bCtrlOn, 0);
        v.Int(m_bCtrlMonitor, 0);
        v.Int(m_bCtrlReport, 0);
        v.Int(m_bCtrlCameras, 0);
        v.Int(m_bReportInPeriods, 0);
        v.Int(m_bCtrlInPeriods, 0);
        v.StrList(m_reportPeriods);
        v.StrList(m_ctrlPeriods);
    }

    int32_t m_bReportLog;
    int32_t m_bReportStatistics;
    int32_t m_bReportFiles;
    std::string m_strCtrlUser;
    std::string m_strCtrlPassword;
    std::string m_strReportUser;
    std::string m_strReportPassword;
    int32_t m_bCtrlAuth;
    int32_t m_bReportAuth;
    int32_t m_bReportOn;
    int32_t m_bCtrlOn;
    int32_t m_bCtrlMonitor;
    int32_t m_bCtrlReport;
    int32_t m_bCtrlCameras;
    int32_t m_bReportInPeriods;
    int32_t m_bCtrlInPeriods;
    std::vector<std::string> m_reportPeriods;  // "d|HH:MM|HH:MM", weekday 0 = Sunday
    std::vector<std::string> m_ctrlPeriods;    // same form
};
