#pragma once
#include <string>
#include <utility>
#include <vector>

// What to open for one capture device: an FFmpeg input (demuxer name, url, options) or a filter graph
// that makes pictures, and how it must be read. Built from a device path by SourceForDevicePath; tests
// build their own.
struct CaptureSource {
    std::string format;  // an FFmpeg input ("video4linux2"), or "lavfi" for a filter graph
    std::string url;     // device node or filter graph
    std::vector<std::pair<std::string, std::string>> options;
    bool nonBlocking = false;  // reads return "again" instead of waiting (a stalled camera must not hang us)
    bool paced = false;        // the source runs ahead; deliver each picture at its own time
    std::string pauseFile;     // test seam: nothing is delivered while this file exists
};

// The largest side of a picture any camera gives this system: what capture cards, webcams and IP
// cameras deliver (4K and 12-megapixel sensors fit), and no more.
inline constexpr int kMaxCaptureSide = 4096;

// Path of the n-th test-pattern device (n from 1).
std::string TestPatternPath(int n);
// Size a test pattern gets when none is asked for and KELVANE_TEST_CAMERAS_SIZE ("WxH") names none.
inline constexpr int kTestPatternWidth = 320;
inline constexpr int kTestPatternHeight = 240;

// The source for a device path: a test-pattern path gives a moving picture with a clock at
// width x height (0: the test-pattern size) and 10 pictures per second (pattern N sends nothing while
// the file "pause-N" exists in the folder KELVANE_TEST_CAMERAS_PAUSE names, so a test can lose a
// camera); anything else is a V4L2 node opened at width x height (0: the device's own size) on video
// input `input` (-1: the input it is set to).
CaptureSource SourceForDevicePath(const std::string& path, int width, int height, int input);
