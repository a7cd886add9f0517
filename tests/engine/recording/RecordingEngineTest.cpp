#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/recording/RecordingEngine.h"
#include "platform/media/AviReader.h"
#include "platform/media/FourCC.h"
#include "tests/kit/FakeClock.h"
#include "tests/kit/TempFolder.h"
#include "tests/kit/WaitUntil.h"

namespace fs = std::filesystem;

namespace {

// A local camera on device `device` whose captions are off, so its frames are written as they are.
CCameraData LocalCamera(int device) {
    CCameraData camera;
    camera.m_strType = "webcam";
    camera.m_nDeviceIndex = device;
    camera.m_bShowName = camera.m_bShowDate = camera.m_bShowTime = camera.m_bShowMessage = 0;
    camera.m_strCodecName = "Full Frames (Uncompressed)";
    camera.m_fccHandler = static_cast<int32_t>(MakeFourCC("DIB "));
    return camera;
}

// Two devices: device 0 delivers 64 x 48 frames; device 1 has a capture but no frame yet, whose
// size is the capture's 32 x 24; device 2 is counted but has no capture.
class RecordingEngineTest : public ::testing::Test {
protected:
    RecordingEngine::Host MakeHost() {
        RecordingEngine::Host host;
        host.latestFrame = [this](int device) { return device == 0 ? frame : nullptr; };
        host.noSignalSince = [](int) { return std::optional<int64_t>{}; };
        host.frameSize = [](int device) -> std::optional<std::pair<int, int>> {
            if (device == 0) return std::make_pair(64, 48);
            if (device == 1) return std::make_pair(32, 24);
            return std::nullopt;
        };
        host.deviceCount = [] { return 3; };
        host.camera = [this](int slot) {
            return slot < static_cast<int>(cameras.size()) ? &cameras[slot] : nullptr;
        };
        host.device = [this](int slot) { return cameras[static_cast<size_t>(slot)].m_nDeviceIndex; };
        host.drawn = [](int) { return true; };
        host.settings = [this]() -> const CGeneralData& { return general; };
        host.naming = [this](RecordPurpose purpose, int slot) { named.push_back({purpose, slot}); };
        for (RecordPurpose p : kRecordPurposes)
            host.flags[static_cast<size_t>(p)] = flags[static_cast<size_t>(p)].data();
        host.mergePending = mergePending.data();
        host.reports.log = [this](const std::string& line) {
            std::lock_guard lock(mutex);
            log.push_back(line);
        };
        // Reports of the recorder's threads are not looked at here.
        host.reports.post = [](std::function<void()>) {};
        host.reports.freeKB = [](const std::string&) { return int64_t{1} << 30; };
        host.reports.writerFailed = [](bool, const CAviVfwWriter&, bool) {};
        host.reports.waits = [](const CAviVfwWriter&) {};
        host.reports.ended = [](int, RecordPurpose, const std::string&, bool) {};
        host.reports.cameraName = [](int slot) { return "cam" + std::to_string(slot + 1); };
        host.reports.refreshView = [] {};
        return host;
    }

    void SetUp() override {
        general.m_strVideoFolder = temp.Path().string();
        general.m_strVideoNameFormat = "YYMMDD-HHMMSS";
        general.m_bVideoMinFree = 0;
        cameras = {LocalCamera(0), LocalCamera(1), LocalCamera(2), LocalCamera(5)};
        cameras[3].m_strType = "ipcamera";
        cameras[3].m_nDeviceIndex = 0;
    }

    TempFolder temp{"kv-recording-engine"};
    CGeneralData general;
    std::vector<CCameraData> cameras;
    std::shared_ptr<const Frame> frame = std::make_shared<const Frame>(64, 48);
    std::vector<std::pair<RecordPurpose, int>> named;
    std::array<std::array<int, kSlotCount>, kRecordPurposeCount> flags{};
    std::array<int, kSlotCount> mergePending{};
    std::mutex mutex;
    std::vector<std::string> log;
};

// A recording starts only on a local camera with a device the program counts; it is written at the
// size its device's frames have, or, before the first frame, at the size of the device's capture.
TEST_F(RecordingEngineTest, ARecordingStartsOnALocalCamerasDeviceAtTheSizeItDelivers) {
    const struct {
        const char* name;
        int slot;
        int opened;
        uint32_t width, height;  // of the file written; 0: none written
    } cases[] = {
        {"a device delivering frames", 0, 1, 64, 48},
        {"a device without a frame yet", 1, 1, 32, 24},
        {"a device without a capture", 2, 0, 0, 0},
        {"a device the program does not count", 3, 0, 0, 0},
    };
    cameras[3] = LocalCamera(5);
    for (const auto& c : cases) {
        RecordingEngine engine(MakeHost());
        FakeClock clock(1'700'000'000 + c.slot);
        const std::string name = engine.MakeName(c.slot, RecordPurpose::Manual);
        EXPECT_EQ(engine.Open(RecordPurpose::Manual, c.slot, cameras[static_cast<size_t>(c.slot)], name),
                  c.opened)
            << c.name;
        engine.Recorder().RecordAllCameras();
        if (auto closing = engine.Recorder().End(RecordPurpose::Manual, c.slot)) closing->Wait();
        if (c.width == 0) {
            EXPECT_FALSE(fs::exists(name)) << c.name;
            continue;
        }
        AviReader avi;
        std::string error;
        ASSERT_TRUE(avi.Open(name, &error)) << c.name << ": " << error;
        EXPECT_EQ(avi.MainHeader().width, c.width) << c.name;
        EXPECT_EQ(avi.MainHeader().height, c.height) << c.name;
    }
}

// An IP camera is not recorded, even with a device index; a recording that runs is kept as it is,
// not begun again in the new name.
TEST_F(RecordingEngineTest, AStartKeepsARunningRecordingAndRefusesAnIpCamera) {
    RecordingEngine engine(MakeHost());
    FakeClock clock(1'700'000'000);
    EXPECT_EQ(engine.Open(RecordPurpose::Motion, 3, cameras[3], (temp.Path() / "ip.avi").string()), 0);
    EXPECT_EQ(engine.Recorder().Current(RecordPurpose::Motion, 3), 0u);

    const std::string first = engine.MakeName(0, RecordPurpose::Motion);
    ASSERT_EQ(engine.Open(RecordPurpose::Motion, 0, cameras[0], first), 1);
    const uint64_t running = engine.Recorder().Current(RecordPurpose::Motion, 0);
    const std::string second = (temp.Path() / "second.avi").string();
    EXPECT_EQ(engine.Open(RecordPurpose::Motion, 0, cameras[0], second), 1);
    EXPECT_EQ(engine.Recorder().Current(RecordPurpose::Motion, 0), running);
    EXPECT_EQ(engine.Recorder().Writer(RecordPurpose::Motion, 0).GetFileName(), first);
    engine.Recorder().End(RecordPurpose::Motion, 0)->Wait();
    EXPECT_FALSE(fs::exists(second));
}

// A name is made in the settings' video folder, and whatever a recording takes with it is fixed
// when its name is made: before the name, once a name.
TEST_F(RecordingEngineTest, ANameIsMadeInTheVideoFolderAfterWhatTheRecordingTakesIsFixed) {
    RecordingEngine engine(MakeHost());
    FakeClock clock(1'700'000'000);
    const std::string name = engine.MakeName(2, RecordPurpose::Scheduler);
    EXPECT_EQ(fs::path(name).parent_path(), temp.Path());
    EXPECT_EQ(named, (std::vector<std::pair<RecordPurpose, int>>{{RecordPurpose::Scheduler, 2}}));
    general.m_strVideoFolder = (temp.Path() / "later").string();
    EXPECT_EQ(fs::path(engine.MakeName(2, RecordPurpose::Manual)).parent_path(), temp.Path() / "later")
        << "the settings of the moment";
    EXPECT_EQ(named.size(), 2u);
}

// The record timer writes every recording's frames on its thread until it is stopped.
TEST_F(RecordingEngineTest, TheRecordTimerWritesFramesUntilItStops) {
    RecordingEngine engine(MakeHost());
    FakeClock clock(1'700'000'000);
    ASSERT_EQ(engine.Open(RecordPurpose::Manual, 0, cameras[0], engine.MakeName(0, RecordPurpose::Manual)),
              1);
    EXPECT_FALSE(engine.TimerRunning());
    engine.StartTimer();
    engine.StartTimer();  // a second start leaves the running timer alone
    EXPECT_TRUE(engine.TimerRunning());
    ASSERT_TRUE(WaitUntil([&] { return engine.Recorder().Counters().written >= 3; }));
    engine.StopTimer();
    EXPECT_FALSE(engine.TimerRunning());
    engine.Recorder().End(RecordPurpose::Manual, 0)->Wait();
}

}  // namespace
