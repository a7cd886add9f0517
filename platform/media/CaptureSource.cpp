#include "platform/media/CaptureSource.h"

#include <cstdlib>

namespace {
const char kTestPatternPrefix[] = "testpattern:";
}

std::string TestPatternPath(int n) {
    return kTestPatternPrefix + std::to_string(n);
}

CaptureSource SourceForDevicePath(const std::string& path, int width, int height, int input) {
    CaptureSource s;
    if (path.rfind(kTestPatternPrefix, 0) == 0) {
        if (width <= 0 || height <= 0) {
            width = kTestPatternWidth;
            height = kTestPatternHeight;
        }
        s.format = "lavfi";
        s.url = "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=10";
        s.paced = true;
        if (const char* folder = std::getenv("KELVANE_TEST_CAMERAS_PAUSE"); folder && *folder)
            s.pauseFile = std::string(folder) + "/pause-" + path.substr(sizeof kTestPatternPrefix - 1);
        return s;
    }
    s.format = "video4linux2";
    s.url = path;
    s.nonBlocking = true;
    if (width > 0 && height > 0)
        s.options.emplace_back("video_size", std::to_string(width) + "x" + std::to_string(height));
    if (input >= 0) s.options.emplace_back("channel", std::to_string(input));
    return s;
}
