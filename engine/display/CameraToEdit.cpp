/*
 * Turns a camera index or a display slot into one camera index, then checks it against the list
 * and the device status. The first check that fails decides the outcome.
 */
#include "engine/display/CameraToEdit.h"

CameraToEdit ChooseCameraToEdit(const std::vector<CCameraData>& cameras, const int (&slotCamera)[kSlotCount],
                                bool byIndex, int64_t number) {
    using Outcome = CameraToEdit::Outcome;
    const auto count = static_cast<int64_t>(cameras.size());
    if (count == 0) return {Outcome::NoCameras, number};
    int64_t camera = number;
    if (!byIndex) {
        // Must come before the map is read, as `number` indexes `slotCamera` below.
        if (!IsSlotOrNone(number)) return {Outcome::BadSlot, number};
        if (number == -1)
            camera = 0;
        else if (slotCamera[number] >= 0)
            camera = slotCamera[number];
    }
    // Covers indexes from the map too: with two cameras, 2 is refused.
    if (camera < 0 || camera >= count) return {Outcome::BadCamera, camera};
    if (cameras[static_cast<size_t>(camera)].m_strStatus == "Not Found") return {Outcome::NotFound, camera};
    return {Outcome::Open, camera};
}

bool EditRestartsCacheRecording(const std::string& tabKey) {
    return tabKey != "alertperiod";
}
