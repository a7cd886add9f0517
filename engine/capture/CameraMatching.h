#pragma once
#include <vector>

#include "core/CameraData.h"
#include "engine/capture/CaptureDeviceTable.h"

// Matches the configured local cameras with the present devices, in place: a camera found by its
// stored device index, then by path, then by display name is "Available" with that device index
// (its path updated when found by name); any other local camera is "Not Found" with index -1.
// IP cameras are left as they are.
//
// Devices no camera took are appended as new cameras when `addNew` is true, or when
// `addNewAtStart` is true and the list was not empty. `drawOn` (one flag per camera, grown to
// the list's size) is switched on for cameras found at a new index and off for missing ones.
// New cameras are not appended past `maxCameras`. Returns the number added when `addNew`, else 0.
int MatchCameraDevices(std::vector<CCameraData>& cameras, const CaptureDeviceTable& devices, int deviceCount,
                       bool addNew, bool addNewAtStart, std::vector<int>& drawOn, size_t maxCameras = 64);
