#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/slots/SlotCameras.h"

namespace {
using Service = SlotCameras::Service;

CCameraData Camera(const std::string& name, const std::string& type = "webcam",
                   const std::string& status = "Available", int enabled = 1) {
    CCameraData c;
    c.m_strName = name;
    c.m_strType = type;
    c.m_strStatus = status;
    c.m_bEnabled = enabled;
    return c;
}

const char* NameOf(Service s) {
    switch (s) {
        case Service::Monitor:
            return "monitor";
        case Service::Record:
            return "record";
        case Service::PeriodVideo:
            return "period";
        case Service::SchedulerVideo:
            return "scheduler";
        case Service::MotionVideo:
            return "motion";
        case Service::Alert:
            return "alert";
    }
    return "?";
}

// A hub whose slots run what a test sets, and which writes down every stop and start with the
// name of the camera the slot shows at that moment (the name its log line would carry).
struct FakeHub {
    int slotCamera[kSlotCount];
    std::vector<CCameraData> cameras;
    std::map<std::pair<int, Service>, bool> runs;
    std::vector<std::string> events;
    SlotCameras slots{slotCamera,
                      cameras,
                      {.running =
                           [this](int s, Service v) {
                               return runs[{s, v}];
                           },
                       .stop =
                           [this](int s, Service v) {
                               events.push_back("stop " + std::string(NameOf(v)) + " " + std::to_string(s) +
                                                " " + slots.NameOf(s));
                               runs[{s, v}] = false;
                           },
                       .start =
                           [this](int s, Service v) {
                               events.push_back("start " + std::string(NameOf(v)) + " " + std::to_string(s) +
                                                " " + slots.NameOf(s));
                           },
                       .forget = [this](int s) { events.push_back("forget " + std::to_string(s)); }}};

    FakeHub() { std::fill(std::begin(slotCamera), std::end(slotCamera), -1); }
    void Map() {
        const auto map = SlotCameras::MapOf(cameras);
        std::copy(map.begin(), map.end(), std::begin(slotCamera));
    }
};
}  // namespace

// Only enabled, available local cameras get a slot, in list order and without gaps; cameras past
// the sixteenth are never looked at, even when earlier ones were skipped.
TEST(SlotCameras, MapTakesEnabledAvailableLocalCamerasInOrder) {
    struct Case {
        const char* what;
        std::vector<CCameraData> cameras;
        std::vector<int> filled;  // the slots from 0 on
    };
    std::vector<CCameraData> seventeen(17, Camera("c"));
    seventeen[0] = Camera("off", "webcam", "Available", 0);
    const std::vector<Case> cases = {
        {"none", {}, {}},
        {"all", {Camera("a"), Camera("b")}, {0, 1}},
        {"an IP camera", {Camera("ip", "ipcamera"), Camera("b")}, {1}},
        {"not found", {Camera("a"), Camera("gone", "webcam", "Not Found"), Camera("c")}, {0, 2}},
        {"status is exact", {Camera("a", "webcam", "available")}, {}},
        {"disabled", {Camera("a", "webcam", "Available", 0), Camera("b")}, {1}},
        {"the seventeenth stays out", seventeen, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<int, kSlotCount> expected;
        expected.fill(-1);
        std::copy(c.filled.begin(), c.filled.end(), expected.begin());
        EXPECT_EQ(SlotCameras::MapOf(c.cameras), expected);
    }
}

TEST(SlotCameras, CameraOfASlotIsBounded) {
    FakeHub hub;
    hub.cameras = {Camera("a"), Camera("b")};
    hub.Map();
    hub.slotCamera[5] = 7;  // an index the list no longer holds
    EXPECT_EQ(hub.slots.NameOf(1), "b");
    for (int slot : {-1, 2, 5, kSlotCount}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(hub.slots.CameraOf(slot), nullptr);
        EXPECT_EQ(hub.slots.NameOf(slot), "");
    }
}

// A slot stops what runs, in one order, and nothing that does not run; it always forgets.
TEST(SlotCameras, StopsWhatRunsInOrderThenForgets) {
    FakeHub hub;
    hub.cameras = {Camera("a")};
    hub.Map();
    for (Service s : {Service::Alert, Service::MotionVideo, Service::Record, Service::Monitor})
        hub.runs[{0, s}] = true;
    hub.slots.StopServices(0);
    hub.slots.StopServices(1);
    EXPECT_EQ(hub.events, (std::vector<std::string>{"stop monitor 0 a", "stop record 0 a", "stop motion 0 a",
                                                    "stop alert 0 a", "forget 0", "forget 1"}));
}

// A new order stops each slot whose camera it moves, under that camera's name, and starts what it
// ran (monitoring, recording, alerts) in its new slot once the map is rebuilt. A camera that keeps
// its slot keeps running; one that no longer has a slot is not started again.
TEST(SlotCameras, NewOrderStopsMovedCamerasAndStartsThemInTheirNewSlots) {
    struct Case {
        const char* what;
        std::vector<int> order;  // entry i = the old index of the camera now at i
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"unchanged", {0, 1, 2}, {}},
        {"swap of the first two",
         {1, 0, 2},
         {"stop monitor 0 a", "stop record 0 a", "forget 0", "stop alert 1 b", "forget 1",
          "start monitor 1 a", "start record 1 a", "start alert 0 b"}},
        {"a camera without a slot moves in front: the others keep their slots", {2, 0, 1}, {}},
        {"a wrong size is ignored", {1, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHub hub;
        hub.cameras = {Camera("a"), Camera("b"), Camera("off", "webcam", "Available", 0)};
        hub.Map();
        hub.runs[{0, Service::Monitor}] = hub.runs[{0, Service::Record}] = true;
        hub.runs[{1, Service::Alert}] = true;
        // The manager has put the list in its new order already.
        const std::vector<CCameraData> old = hub.cameras;
        if (c.order.size() == old.size())
            for (size_t i = 0; i < c.order.size(); ++i) hub.cameras[i] = old[static_cast<size_t>(c.order[i])];
        const auto moved = hub.slots.StopMoved(c.order);
        hub.Map();
        hub.slots.RestartMoved(moved);
        EXPECT_EQ(hub.events, c.events);
    }
}

TEST(SlotCameras, CameraWithoutSlotAfterTheOrderIsNotStartedAgain) {
    FakeHub hub;
    hub.cameras = {Camera("a"), Camera("b")};
    hub.Map();
    hub.runs[{1, Service::Record}] = true;
    hub.cameras = {hub.cameras[1], hub.cameras[0]};
    const auto moved = hub.slots.StopMoved({1, 0});
    hub.cameras[0].m_bEnabled = 0;  // "b", now first, was switched off too
    hub.Map();
    hub.slots.RestartMoved(moved);
    EXPECT_EQ(hub.events, (std::vector<std::string>{"forget 0", "stop record 1 b", "forget 1"}));
}
