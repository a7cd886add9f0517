#pragma once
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

// The names of a V4L2 device's video inputs (tuner, composite, S-Video ...) in input order; an
// input's position is what Open and SourceForDevicePath take. Empty when the device cannot be asked.
std::vector<std::string> ListVideoInputs(const std::string& path);
