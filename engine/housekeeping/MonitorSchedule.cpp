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

std::vector<int> MonitorScheduleSlots(const CRemoteMonitorData& settings,
                                      const std::vector<CCameraData>& cameras,
                                      const int (&slotCamera)[kSlotCount],
                                      const int (&slotMonitoring)[kSlotCount], bool start) {
    const int wanted = start ? 0 : 1;  // the slots to act on are those not yet in the wanted state
    std::vector<int> slots;
    if (settings.m_bCheckedCamerasOnly != 1) {
        for (int s = 0; s < kSlotCount; ++s)
            if (slotCamera[s] >= 0 && slotMonitoring[s] == wanted) slots.push_back(s);
        return slots;
    }
    for (size_t c = 0; c < cameras.size(); ++c) {
        const std::string& name = cameras[c].m_strName;
        bool named = false;
        for (const std::string& entry : settings.m_strScheduleCameras)
            named |= !entry.empty() && entry == name;
        if (!named) continue;
        for (int s = 0; s < kSlotCount; ++s) {
            if (slotCamera[s] != static_cast<int>(c) || slotMonitoring[s] != wanted) continue;
            slots.push_back(s);
            break;  // the first slot showing the camera
        }
    }
    return slots;
}
