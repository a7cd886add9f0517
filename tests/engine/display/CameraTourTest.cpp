#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/display/CameraTour.h"

namespace {
// Slots 0..count-1 hold cameras, the others none; `holes` are emptied.
std::array<int, kSlotCount> Filled(int count, std::vector<int> holes = {}) {
    std::array<int, kSlotCount> slots;
    for (int s = 0; s < kSlotCount; ++s) slots[static_cast<size_t>(s)] = s < count ? s : -1;
    for (int h : holes) slots[static_cast<size_t>(h)] = -1;
    return slots;
}
}  // namespace

// The tour's steps: forward skips empty slots and wraps at the camera count or the last slot,
// backward wraps to the highest filled slot; with no camera anywhere the current slot stays.
TEST(CameraTour, StepsOverFilledSlotsAndWraps) {
    struct Case {
        std::array<int, kSlotCount> slots;
        int current, cameras;
        int forward, backward;
    };
    const std::vector<Case> cases = {
        {Filled(4), 0, 4, 1, 3},          // 0 -> 1; 0 - 1 wraps to the highest (3)
        {Filled(4), 3, 4, 0, 2},          // past the camera count: back to 0
        {Filled(4, {1, 2}), 0, 4, 3, 3},  // holes skipped
        {Filled(16), 15, 16, 0, 14},      // the last slot wraps
        {Filled(0), 2, 0, 2, 1},          // nothing filled: forward stays, backward steps down
        {Filled(0), 0, 0, 0, 0},          // nothing filled, at 0: stays both ways
        {Filled(3, {0}), 2, 3, 1, 1},     // wrapped onto an empty 0: on to the next filled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        EXPECT_EQ(TourStepForward(c.slots, c.current, c.cameras), c.forward);
        EXPECT_EQ(TourStepBackward(c.slots, c.current), c.backward);
    }
    EXPECT_EQ(HighestFilledSlot(Filled(5, {4}), -7), 3);
    EXPECT_EQ(HighestFilledSlot(Filled(0), -7), -7);
}
