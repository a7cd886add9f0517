#include "engine/housekeeping/MonitorSchedule.h"

namespace {
// The grid cell of the local hour; -1 for a time outside the grid.
int Cell(const CRemoteMonitorData& s, const std::tm& local) {
    if (local.tm_wday < 0 || local.tm_wday >= CRemoteMonitorData::kDays || local.tm_hour < 0 ||
        local.tm_hour >= CRemoteMonitorData::kHours)
        return -1;
    return s.m_hourGrid[local.tm_wday][local.tm_hour];
}
}  // namespace

MonitorScheduleStep MonitorScheduleTick(const CRemoteMonitorData& s, const std::tm& local) {
    if (s.m_bAutoSchedule != 1 || local.tm_min != 0) return MonitorScheduleStep::None;
    // A switched-off service publishes nothing, whatever its hours say.
    if (s.m_bEnabled != 1) return MonitorScheduleStep::None;
    switch (Cell(s, local)) {
        case 1:
            return MonitorScheduleStep::Start;
        case 0:
            return MonitorScheduleStep::Stop;
        default:
            return MonitorScheduleStep::None;
    }
}

bool MonitorScheduleStartsNow(const CRemoteMonitorData& s, const std::tm& local) {
    return s.m_bEnabled == 1 && s.m_bAutoSchedule == 1 && local.tm_min > 0 && Cell(s, local) == 1;
}
