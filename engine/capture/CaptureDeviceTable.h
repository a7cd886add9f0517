#pragma once
#include <array>
#include <string>

// One present capture device. Its position in the table is its device index.
struct CaptureDeviceInfo {
    std::string description;  // what the device calls itself
    std::string displayName;  // the description, numbered when several devices share it
    std::string path;         // what opens it
};

inline constexpr int kMaxCaptureDevices = 16;
using CaptureDeviceTable = std::array<CaptureDeviceInfo, kMaxCaptureDevices>;

// Clears the table and fills it with the present devices in enumeration order (the first 16),
// with display names. Returns their count, or -1 when there are none or they cannot be listed;
// then, unless `quiet`, a warning box says so. UI thread.
int EnumerateCaptureDevices(CaptureDeviceTable& table, bool quiet);

// Display names for the first `count` entries: the first device of a description keeps it, the
// later ones get "[2]", "[3]" ... appended, in table order.
void NumberDisplayNames(CaptureDeviceTable& table, int count);

// Whether `index` names an entry of a table holding `count` devices (count -1: none).
inline bool IsDeviceIndex(int index, int count) {
    return index >= 0 && index < count && index < kMaxCaptureDevices;
}
