#include <gtest/gtest.h>

#include "engine/housekeeping/MonitorSchedule.h"

namespace {
std::tm At(int weekday, int hour, int minute) {
    std::tm t{};
    t.tm_wday = weekday;
    t.tm_hour = hour;
    t.tm_min = minute;
    return t;
}

// Tuesday 14:00-15:00 allowed, 15:00 clear; the schedule on.
CRemoteMonitorData Grid(int autoSchedule = 1) {
    CRemoteMonitorData rm;
    rm.m_bAutoSchedule = autoSchedule;
    rm.m_hourGrid[2][14] = 1;
    rm.m_hourGrid[2][16] = 2;  // neither allowed nor clear
    return rm;
}

TEST(MonitorSchedule, TickActsOnlyAtTheTopOfTheHour) {
    using S = MonitorScheduleStep;
    const struct {
        int autoSchedule;
        std::tm at;
        S step;
    } cases[] = {
        {1, At(2, 14, 0), S::Start}, {1, At(2, 14, 1), S::None},
        {1, At(2, 15, 0), S::Stop},  {1, At(3, 14, 0), S::Stop},  // another day's cell
        {1, At(2, 16, 0), S::None},  {0, At(2, 14, 0), S::None},
        {0, At(2, 15, 0), S::None},  {1, At(7, 14, 0), S::None},  // a weekday outside the grid
    };
    for (const auto& c : cases)
        EXPECT_EQ(MonitorScheduleTick(Grid(c.autoSchedule), c.at), c.step)
            << c.autoSchedule << " " << c.at.tm_wday << " " << c.at.tm_hour << ":" << c.at.tm_min;
}

TEST(MonitorSchedule, AfterTheSettingsStartsInsideAnAllowedHourOnly) {
    const struct {
        int autoSchedule;
        std::tm at;
        bool starts;
    } cases[] = {
        {1, At(2, 14, 20), true},  {1, At(2, 14, 0), false},  // minute 0 is the tick's
        {1, At(2, 15, 20), false}, {0, At(2, 14, 20), false}, {1, At(2, 16, 20), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MonitorScheduleStartsNow(Grid(c.autoSchedule), c.at), c.starts)
            << c.autoSchedule << " " << c.at.tm_hour << ":" << c.at.tm_min;
}
}  // namespace

namespace {
TEST(MonitorSchedule, ASwitchedOffServiceNeitherStartsNorStops) {
    CRemoteMonitorData rm = Grid();
    rm.m_bEnabled = 0;
    for (const std::tm& at : {At(2, 14, 0), At(2, 15, 0)})
        EXPECT_EQ(MonitorScheduleTick(rm, at), MonitorScheduleStep::None);
    EXPECT_FALSE(MonitorScheduleStartsNow(rm, At(2, 14, 20)));
}
}  // namespace

namespace {
// Slots 0-3 show cameras a, b, a, c; slot 4 is empty. A start takes the slots not published, a stop
// those published; with checked cameras only, the first such slot of each camera named.
TEST(MonitorSchedule, TheSlotsAScheduledStartOrStopActsOn) {
    std::vector<CCameraData> cameras(3);
    cameras[0].m_strName = "a";
    cameras[1].m_strName = "b";
    cameras[2].m_strName = "c";
    int slotCamera[kSlotCount];
    for (int& camera : slotCamera) camera = -1;
    slotCamera[0] = 0;
    slotCamera[1] = 1;
    slotCamera[2] = 0;
    slotCamera[3] = 2;
    const struct {
        bool checkedOnly;
        std::vector<std::string> named;
        std::vector<int> published;
        bool start;
        std::vector<int> slots;
    } cases[] = {
        {false, {}, {}, true, {0, 1, 2, 3}},
        {false, {}, {1}, true, {0, 2, 3}},
        {false, {}, {1, 3}, false, {1, 3}},
        {true, {"a", "c"}, {}, true, {0, 3}},  // camera a: its first slot only
        {true, {"a"}, {0}, true, {2}},         // the first slot of a not yet published
        {true, {"a", ""}, {0, 2}, false, {0}},
        {true, {"x"}, {}, true, {}},  // a name no camera has
    };
    for (const auto& c : cases) {
        CRemoteMonitorData rm;
        rm.m_bCheckedCamerasOnly = c.checkedOnly ? 1 : 0;
        for (size_t i = 0; i < c.named.size(); ++i) rm.m_strScheduleCameras[i] = c.named[i];
        int slotMonitoring[kSlotCount] = {};
        for (int s : c.published) slotMonitoring[s] = 1;
        EXPECT_EQ(MonitorScheduleSlots(rm, cameras, slotCamera, slotMonitoring, c.start), c.slots)
            << "checked only " << c.checkedOnly << ", start " << c.start << ", case " << (&c - cases);
    }
}
}  // namespace
