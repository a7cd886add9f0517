#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/media/CaptureSource.h"
#include "platform/media/VideoDeviceList.h"

namespace {

class TestCameras : public ::testing::Test {
protected:
    void TearDown() override { unsetenv("KELVANE_TEST_CAMERAS"); }
    static std::vector<VideoDeviceEntry> TestDevices() {
        std::vector<VideoDeviceEntry> all, test;
        ListVideoDevices(all);
        for (const auto& d : all) {
            if (d.path.rfind("/dev/", 0) != 0) test.push_back(d);
        }
        return test;
    }
};

TEST_F(TestCameras, ListedAfterTheRealDevicesAsAsked) {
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
        ASSERT_EQ(static_cast<int>(test.size()), c.count) << (c.value ? c.value : "unset");
        for (int i = 0; i < c.count; ++i) {
            const auto& d = all[all.size() - c.count + i];
            EXPECT_EQ(d.name, "Test Pattern " + std::to_string(i + 1));
            EXPECT_EQ(d.path, TestPatternPath(i + 1));
        }
    }
}

TEST(VideoInputs, NoneForDevicesWithoutInputs) {
    EXPECT_TRUE(ListVideoInputs(TestPatternPath(1)).empty());
    EXPECT_TRUE(ListVideoInputs("/dev/null").empty());
    EXPECT_TRUE(ListVideoInputs("/nonexistent/video0").empty());
}

}  // namespace
