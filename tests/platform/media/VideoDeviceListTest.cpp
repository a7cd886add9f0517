/*
 * Checks how cameras are listed and how the size to open one at is found. The first half sets an
 * environment variable, lists the devices and expects the requested number of test entries at the
 * tail of the list. The second half passes FakeNode to ListFrameSizes as the function that answers
 * V4L2 requests, then takes the largest size gathered, so those cases need no camera.
 */
#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <cstdlib>
#include <functional>

#include "platform/media/CaptureSource.h"
#include "platform/media/VideoDeviceList.h"

namespace {

class TestCameras : public ::testing::Test {
protected:
    // Runs even when an ASSERT has left the test early, so the variable never leaks into later
    // tests of the process.
    void TearDown() override { unsetenv("KELVANE_TEST_CAMERAS"); }
    static std::vector<VideoDeviceEntry> TestDevices() {
        std::vector<VideoDeviceEntry> all, test;
        ListVideoDevices(all);
        for (const auto& d : all) {
            // Searching from position 0 makes rfind a prefix test. Whatever lies outside /dev/
            // counts as a test entry, so cameras plugged into the machine don't change the count.
            if (d.path.rfind("/dev/", 0) != 0) test.push_back(d);
        }
        return test;
    }
};

TEST_F(TestCameras, ListedAfterTheRealDevicesAsAsked) {
    // A null value unsets the variable. A number must be positive and fill the whole text: "3"
    // lists three, "3x" and "-2" list none.
    struct Case {
        const char* value;
        int count;
    } cases[] = {{nullptr, 0}, {"", 0}, {"0", 0}, {"-2", 0}, {"two", 0}, {"3x", 0}, {"1", 1}, {"3", 3}};
    for (const Case& c : cases) {
        if (c.value)
            setenv("KELVANE_TEST_CAMERAS", c.value, 1);
        else
            unsetenv("KELVANE_TEST_CAMERAS");
        std::vector<VideoDeviceEntry> all;
        ListVideoDevices(all);
        auto test = TestDevices();
        // Has to stop the test on a mismatch: the index below counts back from the end of the list
        // and would wrap around if it held fewer than `count` entries.
        ASSERT_EQ(static_cast<int>(test.size()), c.count) << (c.value ? c.value : "unset");
        for (int i = 0; i < c.count; ++i) {
            const auto& d = all[all.size() - c.count + i];
            EXPECT_EQ(d.name, "Test Pattern " + std::to_string(i + 1));
            EXPECT_EQ(d.path, TestPatternPath(i + 1));
        }
    }
}

}  // namespace

namespace {

// A V4L2 node that answers the size questions from a table: formats in order, each with its
// discrete sizes or, without any, a range up to `rangeMax`.
struct FakeNode {
    struct Format {
        uint32_t fourcc;
        std::vector<FrameSize> discrete;
        FrameSize rangeMax;  // used when `discrete` is empty
    };
    std::vector<Format> formats;

    // Returns true where an ioctl would succeed. False for an index past the end is what tells the
    // caller that an enumeration is over.
    bool operator()(unsigned long request, void* arg) const {
        if (request == VIDIOC_ENUM_FMT) {
            auto* f = static_cast<v4l2_fmtdesc*>(arg);
            if (f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || f->index >= formats.size()) return false;
            f->pixelformat = formats[f->index].fourcc;
            return true;
        }
        if (request == VIDIOC_ENUM_FRAMESIZES) {
            auto* s = static_cast<v4l2_frmsizeenum*>(arg);
            for (const Format& f : formats) {
                if (f.fourcc != s->pixel_format) continue;
                if (f.discrete.empty()) {
                    // A range is a single entry, so only index 0 is answered. A maximum of
                    // 2592x1944 goes out as 16 to 2592 and 16 to 1944, in steps of 16.
                    if (s->index != 0) return false;
                    s->type = V4L2_FRMSIZE_TYPE_STEPWISE;
                    s->stepwise = {16, uint32_t(f.rangeMax.width), 16, 16, uint32_t(f.rangeMax.height), 16};
                    return true;
                }
                if (s->index >= f.discrete.size()) return false;
                s->type = V4L2_FRMSIZE_TYPE_DISCRETE;
                s->discrete = {uint32_t(f.discrete[s->index].width), uint32_t(f.discrete[s->index].height)};
                return true;
            }
            return false;
        }
        return false;
    }
};

constexpr uint32_t kYuyv = v4l2_fourcc('Y', 'U', 'Y', 'V'), kMjpg = v4l2_fourcc('M', 'J', 'P', 'G');

// Pixel count does not decide: 800x448 has 358400 pixels and 640x480 only 307200, yet the higher
// picture wins. A range whose maximum is 0x0 counts as no size at all.
TEST(FrameSizes, ACameraOpensAtTheLargestSizeItOffers) {
    struct Case {
        const char* what;
        FakeNode node;
        FrameSize expected;
    } cases[] = {
        {"discrete, largest in the middle",
         {{{kYuyv, {{320, 240}, {1280, 720}, {640, 480}}, {}}}},
         {1280, 720}},
        {"a later format offers more",
         {{{kYuyv, {{640, 480}}, {}}, {kMjpg, {{640, 480}, {1920, 1080}}, {}}}},
         {1920, 1080}},
        {"wider but lower is not larger", {{{kYuyv, {{640, 480}, {800, 448}}, {}}}}, {640, 480}},
        {"a range offers its maximum", {{{kYuyv, {}, {2592, 1944}}}}, {2592, 1944}},
        {"no sizes", {{{kYuyv, {}, {0, 0}}}}, {0, 0}},
        {"no formats", {{}}, {0, 0}},
    };
    for (const Case& c : cases) {
        const FrameSize got = LargestFrameSize(ListFrameSizes(std::cref(c.node)));
        EXPECT_EQ(got, c.expected) << c.what << ": " << got.width << "x" << got.height;
    }
    // Paths that lead to no V4L2 node give an empty list.
    EXPECT_TRUE(ListFrameSizes(TestPatternPath(1)).empty());
    EXPECT_TRUE(ListFrameSizes("/nonexistent/video0").empty());
}

}  // namespace
