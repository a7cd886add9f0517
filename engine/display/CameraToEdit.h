#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/CameraData.h"
#include "core/DisplaySlots.h"

// Which camera a camera settings command opens the dialog on, and why it opens none.
struct CameraToEdit {
    enum class Outcome {
        Open,       // `number` is the camera index
        NoCameras,  // the list is empty
        BadSlot,    // `number` is the slot refused
        BadCamera,  // `number` is the camera refused
        NotFound,   // `number` is the camera, whose device is not found
    };
    Outcome outcome = Outcome::NoCameras;
    int64_t number = -1;
};

// `byIndex`: `number` is a camera index (the camera manager's rows). Otherwise it is a display slot,
// -1 for the first camera, and a slot that shows no camera names the camera of that number.
// `slotCamera` is the slot -> camera index map (-1: none).
CameraToEdit ChooseCameraToEdit(const std::vector<CCameraData>& cameras, const int (&slotCamera)[kSlotCount],
                                bool byIndex, int64_t number);

// Whether closing the dialog opened on page `tabKey` starts the cache recordings again: every page
// but the alert period's.
bool EditRestartsCacheRecording(const std::string& tabKey);
