#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/CameraToEdit.h"

namespace {
std::vector<CCameraData> Cameras(std::vector<std::string> statuses) {
    std::vector<CCameraData> cams(statuses.size());
    for (size_t i = 0; i < cams.size(); ++i) cams[i].m_strStatus = statuses[i];
    return cams;
}
}  // namespace

// A command names a camera index (the camera manager's rows) or a display slot. A slot showing no
// camera names the camera of that number, -1 the first camera; what lies outside the list, or a
// camera whose device is gone, opens nothing, and an empty list says so before anything is checked.
TEST(CameraToEdit, ChoosesTheCameraOfTheSlotOrTheIndex) {
    using O = CameraToEdit::Outcome;
    const std::vector<CCameraData> three = Cameras({"Available", "Not Found", "Available"});
    int shown[kSlotCount];
    for (int& c : shown) c = -1;
    shown[0] = 2;  // slot 0 shows camera 2, slot 3 camera 0
    shown[3] = 0;
    struct Case {
        std::vector<CCameraData> cams;
        bool byIndex;
        int64_t number;
        O outcome;
        int64_t result;
    };
    const std::vector<Case> cases = {
        {three, false, 0, O::Open, 2},        // the slot's camera, not the slot's number
        {three, false, 3, O::Open, 0},        // a later slot whose camera comes first in the list
        {three, false, -1, O::Open, 0},       // no slot: the first camera
        {three, false, 2, O::Open, 2},        // an empty slot: the camera of that number
        {three, false, 1, O::NotFound, 1},    // an empty slot naming a camera without its device
        {three, false, 5, O::BadCamera, 5},   // an empty slot past the list
        {three, false, 16, O::BadSlot, 16},   // no such slot
        {three, false, -2, O::BadSlot, -2},   // no such slot
        {three, true, 0, O::Open, 0},         // an index is taken as it is, whatever slot 0 shows
        {three, true, 2, O::Open, 2},         //
        {three, true, 1, O::NotFound, 1},     //
        {three, true, 3, O::BadCamera, 3},    // past the list
        {three, true, -1, O::BadCamera, -1},  // an index is never "no slot"
        {{}, false, 99, O::NoCameras, 99},    // an empty list before the slot is checked
        {{}, true, 0, O::NoCameras, 0},       //
    };
    for (const Case& c : cases) {
        const CameraToEdit chosen = ChooseCameraToEdit(c.cams, shown, c.byIndex, c.number);
        EXPECT_EQ(chosen.outcome, c.outcome) << "byIndex " << c.byIndex << " number " << c.number;
        EXPECT_EQ(chosen.number, c.result) << "byIndex " << c.byIndex << " number " << c.number;
    }
}
