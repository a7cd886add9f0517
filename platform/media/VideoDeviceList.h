#pragma once
#include <functional>
#include <string>
#include <vector>

// A capture device present on this machine.
struct VideoDeviceEntry {
    std::string name;  // what the device calls itself ("Test Pattern 1" for the test devices)
    std::string path;  // what opens it: a V4L2 node such as "/dev/video0", or a test-pattern path
};

// The V4L2 video capture devices (in node order), then the test-pattern devices that
// KELVANE_TEST_CAMERAS asks for ("Test Pattern 1" ...). False with `error` set when the
// system's device list cannot be read; the test devices are listed even then.
bool ListVideoDevices(std::vector<VideoDeviceEntry>& devices, std::string* error = nullptr);

// A picture size a V4L2 device offers for one of its capture formats.
struct FrameSize {
    int width = 0;
    int height = 0;
    bool operator==(const FrameSize&) const = default;
};
// Asks a device node: an ioctl request and its argument; false when it fails. The seam for tests.
using DeviceQuery = std::function<bool(unsigned long request, void* arg)>;
// Every size the device offers, format by format in its order: each discrete size, or the largest
// of a range. Empty when it lists none.
std::vector<FrameSize> ListFrameSizes(const DeviceQuery& query);
std::vector<FrameSize> ListFrameSizes(const std::string& path);
// The size a camera opens at: the largest offered, where a size is larger when it is at least as
// wide and at least as high as the one before (so of two equal ones the later). {0, 0} when none.
FrameSize LargestFrameSize(const std::vector<FrameSize>& sizes);
