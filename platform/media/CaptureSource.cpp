#include "platform/media/CaptureSource.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kTestPatternPrefix[] = "testpattern:";
// Sizes a test pattern may take: what capture cards and webcams deliver, and no more.
constexpr long kMinSide = 16, kMaxSide = kMaxCaptureSide;

// "WxH" with both sides in range and nothing else; false leaves w and h alone.
bool ParseSize(const char* text, int& w, int& h) {
    const char* end = text + std::strlen(text);
    long width = 0, height = 0;
    auto [x, e1] = std::from_chars(text, end, width);
    if (e1 != std::errc() || x == end || (*x != 'x' && *x != 'X')) return false;
    auto [last, e2] = std::from_chars(x + 1, end, height);
    if (e2 != std::errc() || last != end) return false;
    if (width < kMinSide || width > kMaxSide || height < kMinSide || height > kMaxSide) return false;
    w = static_cast<int>(width);
    h = static_cast<int>(height);
    return true;
}

// The size KELVANE_TEST_CAMERAS_SIZE asks for; the default size, with a line on standard error,
// when it asks for none that can be made.
void TestPatternSize(int& w, int& h) {
    w = kTestPatternWidth;
    h = kTestPatternHeight;
    const char* v = std::getenv("KELVANE_TEST_CAMERAS_SIZE");
    if (!v || !*v || ParseSize(v, w, h)) return;
    std::fprintf(stderr,
                 "KELVANE_TEST_CAMERAS_SIZE=%s is not a size WxH from %ldx%ld to %ldx%ld; using %dx%d\n", v,
                 kMinSide, kMinSide, kMaxSide, kMaxSide, w, h);
}

}  // namespace

std::string TestPatternPath(int n) {
    return kTestPatternPrefix + std::to_string(n);
}

CaptureSource SourceForDevicePath(const std::string& path, int width, int height, int input) {
    CaptureSource s;
    if (path.rfind(kTestPatternPrefix, 0) == 0) {
        if (width <= 0 || height <= 0) TestPatternSize(width, height);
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
