/*
 * Runs MatchCameraDevices on hand-built camera records against a fixed table of three capture
 * devices, then checks the statuses, indexes, draw flags and return value. The fixture refills the
 * table before each test, and two of its devices share a description so that only path or display
 * name can tell them apart. The device count is passed separately from the table, so a failed
 * enumeration is played with -1 while the table stays full.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/capture/CameraMatching.h"
#include "platform/app/ProgramDir.h"
#include "tests/kit/TempFolder.h"

namespace {
class CameraMatchingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Camera records create the program's folders: keep them out of the source tree.
        dir = temp.Path();
        std::filesystem::create_directories(dir);
        // The final 1 replaces a value inherited from the shell, so the records cannot land in a
        // real program folder.
        setenv("KELVANE_PROGRAM_DIR", dir.c_str(), 1);
        devices[0] = {"Cam", "Cam", "/dev/video0"};
        devices[1] = {"Cam", "Cam[2]", "/dev/video2"};
        devices[2] = {"Other", "Other", "/dev/video4"};
    }

    static CCameraData Webcam(const std::string& name, const std::string& path, int index,
                              const std::string& deviceName = "") {
        CCameraData c;
        c.m_strType = "webcam";
        c.m_strName = name;
        c.m_strDevicePath = path;
        c.m_strDeviceName = deviceName;
        c.m_nDeviceIndex = index;
        return c;
    }

    TempFolder temp{"kv-match"};
    std::filesystem::path dir;
    CaptureDeviceTable devices{};
};

TEST_F(CameraMatchingTest, CamerasAgainstPresentDevices) {
    // Not a webcam: its status and its index 7, which is past the three devices, must come back
    // untouched.
    CCameraData ip;
    ip.m_strType = "ipcamera";
    ip.m_strStatus = "Not Found";
    ip.m_nDeviceIndex = 7;
    std::vector<CCameraData> cams = {
        Webcam("stored index", "/dev/video0", 0),
        Webcam("moved", "/dev/video2", 0),               // index points at another path: found by path
        Webcam("renamed path", "/dev/old", 5, "Other"),  // path gone: found by display name
        Webcam("gone", "/dev/video9", 1, "Nothing"),
        ip,
        Webcam("same path twice", "/dev/video0", -1),  // both cameras of one path are Available
    };
    std::vector<int> drawOn;
    EXPECT_EQ(MatchCameraDevices(cams, devices, 3, false, false, drawOn), 0);
    // draw is 1 where an available camera ends at another index than it stored: 0 became 1, 5
    // became 2, -1 became 0. The lost camera goes from 1 to -1 and still gets 0.
    struct Want {
        const char* status;
        int index;
        int draw;
    } want[] = {{"Available", 0, 0},  {"Available", 1, 1}, {"Available", 2, 1},
                {"Not Found", -1, 0}, {"Not Found", 7, 0}, {"Available", 0, 1}};
    // Stops the test here on a wrong size, since the loop reads want by the same index.
    ASSERT_EQ(cams.size(), 6u);
    for (size_t i = 0; i < cams.size(); ++i) {
        SCOPED_TRACE(cams[i].m_strName);
        EXPECT_EQ(cams[i].m_strStatus, want[i].status);
        EXPECT_EQ(cams[i].m_nDeviceIndex, want[i].index);
        EXPECT_EQ(drawOn[i], want[i].draw);
    }
    // A camera found by display name takes over the device's path, so /dev/old is gone from the
    // record.
    EXPECT_EQ(cams[2].m_strDevicePath, "/dev/video4");
}

TEST_F(CameraMatchingTest, UntakenDevicesBecomeCamerasOnlyWhenAsked) {
    std::vector<int> drawOn;
    std::vector<CCameraData> empty;
    EXPECT_EQ(MatchCameraDevices(empty, devices, 3, false, true, drawOn), 0);
    EXPECT_TRUE(empty.empty()) << "an empty list at start-up adds nothing whatever the option says";

    std::vector<CCameraData> one = {Webcam("a", "/dev/video2", 1)};
    // The return value stays 0 although two cameras are added: additions by the start-up option
    // are not counted in it, unlike those of the flag before it.
    EXPECT_EQ(MatchCameraDevices(one, devices, 3, false, true, drawOn), 0);
    ASSERT_EQ(one.size(), 3u);  // the start-up option added the two free devices
    EXPECT_EQ(one[1].m_strName, "Cam");
    EXPECT_EQ(one[1].m_nDeviceIndex, 0);
    EXPECT_EQ(one[2].m_strDeviceName, "Other");
    EXPECT_EQ(one[2].m_strStatus, "Available");

    std::vector<CCameraData> all;
    EXPECT_EQ(MatchCameraDevices(all, devices, 3, true, false, drawOn), 3);
    EXPECT_EQ(all[1].m_strName, "Cam[2]");
}

TEST_F(CameraMatchingTest, FailedEnumerationAndTheCameraLimit) {
    std::vector<int> drawOn;
    std::vector<CCameraData> cams = {Webcam("a", "/dev/video0", 0)};
    // Both adding flags are set, yet a count of -1 adds nothing, and the stored path counts as
    // lost although the table still holds it.
    EXPECT_EQ(MatchCameraDevices(cams, devices, -1, true, true, drawOn), 0);
    EXPECT_EQ(cams[0].m_strStatus, "Not Found");
    EXPECT_EQ(cams.size(), 1u);

    // No camera here claims a device, so three are free, but 63 cameras leave one place under the
    // limit of 64.
    std::vector<CCameraData> full(63, Webcam("x", "/dev/none", -1));
    EXPECT_EQ(MatchCameraDevices(full, devices, 3, true, false, drawOn), 1);
    EXPECT_EQ(full.size(), 64u);
}
}  // namespace
