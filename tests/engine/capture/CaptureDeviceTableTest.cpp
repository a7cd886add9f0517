/*
 * Checks how the capture device table is filled, named and indexed. The enumeration tests first
 * count the cameras of the machine they run on, so the expected positions of the test cameras
 * shift with that count. Environment variables choose the test cameras and answer the message
 * boxes, and the fixture clears them after each test. The naming and index tests need no device
 * and work on hand-made values.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/capture/CaptureDeviceTable.h"
#include "platform/media/CaptureSource.h"
#include "platform/media/VideoDeviceList.h"

namespace {

class DeviceEnumeration : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KELVANE_AUTO_ANSWER", "ok", 1);
        // A value left in the shell must not be in force while the real cameras are counted.
        unsetenv("KELVANE_TEST_CAMERAS");
        std::vector<VideoDeviceEntry> devices;
        ListVideoDevices(devices);
        m_real = static_cast<int>(devices.size());
    }
    void TearDown() override {
        unsetenv("KELVANE_TEST_CAMERAS");
        unsetenv("KELVANE_AUTO_ANSWER");
    }
    int m_real = 0;  // cameras plugged into this machine
};

TEST_F(DeviceEnumeration, TestCamerasFollowTheRealOnesUpToSixteen) {
    struct Case {
        const char* testCameras;
    } cases[] = {{"2"}, {"16"}, {"20"}};
    for (const Case& c : cases) {
        setenv("KELVANE_TEST_CAMERAS", c.testCameras, 1);
        CaptureDeviceTable table;
        // A leftover in the last entry shows whether enumeration empties what it does not fill.
        table[15].path = "stale";
        const int asked = std::atoi(c.testCameras);
        // With one real camera, "2" gives 3 entries, while "16" would give 17 and is cut to 16.
        const int expected = std::min(m_real + asked, kMaxCaptureDevices);
        ASSERT_EQ(EnumerateCaptureDevices(table, true), expected) << c.testCameras;
        for (int i = m_real; i < expected; ++i) {
            // Test cameras count from 1 wherever they start: after one real camera, entry 1 is
            // Test Pattern 1.
            const int n = i - m_real + 1;
            EXPECT_EQ(table[i].description, "Test Pattern " + std::to_string(n));
            EXPECT_EQ(table[i].displayName, table[i].description);
            EXPECT_EQ(table[i].path, TestPatternPath(n));
        }
        for (int i = expected; i < kMaxCaptureDevices; ++i) EXPECT_TRUE(table[i].path.empty()) << i;
    }
}

TEST_F(DeviceEnumeration, NoDeviceFailsAndSaysSoUnlessQuiet) {
    // The failure can only be seen where enumeration finds nothing, so a machine with a camera
    // skips it.
    if (m_real > 0) GTEST_SKIP() << "this machine has a camera";
    struct Case {
        bool quiet;
        bool shown;
    } cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        CaptureDeviceTable table;
        table[0].path = "stale";
        testing::internal::CaptureStderr();
        // No device is reported as -1, not 0, and the stale entry below must be emptied on this
        // path too.
        EXPECT_EQ(EnumerateCaptureDevices(table, c.quiet), -1);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("messagebox: [warning: ok] Quarvel Lookwright: Cannot find any camera device. Or "
                           "the camera may be in "
                           "use by other software.") != std::string::npos,
                  c.shown)
            << err;
        EXPECT_TRUE(table[0].path.empty());
    }
}

TEST(DeviceDisplayNames, SameDescriptionsAreNumberedInTableOrder) {
    const char* descriptions[] = {"Cam", "USB Video", "Cam", "Cam", "USB Video", "Other", "Cam"};
    const char* expected[] = {"Cam", "USB Video", "Cam[2]", "Cam[3]", "USB Video[2]", "Other", ""};
    CaptureDeviceTable table;
    for (int i = 0; i < 7; ++i) table[i].description = descriptions[i];
    // The first of a description keeps it plain and later ones count from 2. The seventh would
    // become Cam[4], but with a count of 6 its display name stays empty.
    NumberDisplayNames(table, 6);  // the seventh is beyond the count
    for (int i = 0; i < 7; ++i) EXPECT_EQ(table[i].displayName, expected[i]) << i;
}

TEST(DeviceDisplayNames, IndexOutsideTheCountIsNoDevice) {
    // A count larger than the table does not widen it: 15 of 16 is the last valid index, and 16 of
    // 17 is refused.
    struct Case {
        int index, count;
        bool valid;
    } cases[] = {{0, 1, true},  {0, 0, false},  {-1, 5, false}, {4, 5, true},
                 {5, 5, false}, {0, -1, false}, {15, 16, true}, {16, 17, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsDeviceIndex(c.index, c.count), c.valid) << c.index << "/" << c.count;
}

}  // namespace
