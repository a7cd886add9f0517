#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include "apps/ProgramRun.h"
#include "core/SysDataStore.h"
#include "hub/MainDlg.h"
#include "peers/FfProbe.h"
#include "platform/app/Clock.h"
#include "platform/app/MessageBox.h"
#include "platform/media/AviReader.h"
#include "platform/media/AviWriter.h"
#include "platform/media/FourCC.h"
#include "platform/media/RiffBytes.h"
#include "tests/kit/ScriptedDisk.h"
#include "tests/kit/TempFolder.h"
#include "tests/kit/WaitUntil.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinHoverButton.h"
#include "ui/views/ViewBase.h"

namespace fs = std::filesystem;
using Clock = BootClock;

namespace {

struct CameraCodec {
    const char* name;
    uint32_t handler;
};

// A hub in a program folder of its own, with test-pattern cameras recording with the given codecs.
class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = temp.Path();
        StageProgramFolder(dir);
        setenv("KELVANE_PROGRAM_DIR", dir.c_str(), 1);
        setenv("KELVANE_AUTO_ANSWER", "ok", 1);
    }
    void TearDown() override {
        if (hub) hub->ExitApp();
        hub.reset();
        QApplication::processEvents();
    }

    void Configure(const std::vector<CameraCodec>& codecs,
                   const std::function<void(CGeneralData&)>& general = {}) {
        setenv("KELVANE_TEST_CAMERAS", std::to_string(codecs.size()).c_str(), 1);
        CSysDataStore store((dir / "SysData.dat").string());
        for (size_t i = 0; i < codecs.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            CCameraData cam;
            cam.m_strType = "webcam";
            cam.m_strName = "cam" + n;
            cam.m_strDeviceName = "Test Pattern " + n;
            cam.m_strDevicePath = "testpattern:" + n;
            cam.m_nDeviceIndex = static_cast<int>(i);
            cam.m_strCodecName = codecs[i].name;
            cam.m_fccHandler = static_cast<int32_t>(codecs[i].handler);
            store.m_sysData.m_cameras.push_back(cam);
        }
        store.m_sysData.m_general.m_bWelcomeAtStart = 0;
        if (general) general(store.m_sysData.m_general);
        ASSERT_TRUE(store.SaveOrLoad(true));
    }

    void Start() {
        hub = std::make_unique<CMainDlg>();
        ASSERT_TRUE(hub->OnInitDialog()) << hub->LastMessage();
    }

    CGeneralData& General() { return hub->m_store.m_sysData.m_general; }

    static std::vector<fs::path> AviFiles(const fs::path& folder) {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec))
            if (e.path().extension() == ".avi") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        return files;
    }
    // Waits until `folder` holds `count` AVI files with frames in every one (past 20 KB).
    static bool WaitForFilesWithFrames(const fs::path& folder, size_t count, std::chrono::seconds limit) {
        return WaitUntil(
            [&] {
                const std::vector<fs::path> files = AviFiles(folder);
                return files.size() == count &&
                       std::all_of(files.begin(), files.end(),
                                   [](const fs::path& f) { return fs::file_size(f) > 20000; });
            },
            limit);
    }

    int LogCount(const std::string& text) const {
        int n = 0;
        for (const std::string& line : hub->m_store.m_sysData.m_logLines.Lines())
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }

    // Waits until the recorder has handed `n` more frames to its writers; whether it did.
    bool FramesRecorded(int64_t n) {
        const int64_t goal = hub->m_recording.Recorder().Counters().written + n;
        return WaitUntil([&] { return hub->m_recording.Recorder().Counters().written >= goal; });
    }

    TempFolder temp{"kv-rec"};
    fs::path dir;
    std::unique_ptr<CMainDlg> hub;
};

// The local time in a name "N-YYYYMMDD-HHMMSS.avi", or -1 when it has another form.
int64_t NameTime(const std::string& name, int slot) {
    std::smatch m;
    const std::regex form(std::to_string(slot + 1) + R"(-(\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})\.avi)");
    if (!std::regex_match(name, m, form)) return -1;
    struct tm t {};
    t.tm_year = std::stoi(m[1]) - 1900;
    t.tm_mon = std::stoi(m[2]) - 1;
    t.tm_mday = std::stoi(m[3]);
    t.tm_hour = std::stoi(m[4]);
    t.tm_min = std::stoi(m[5]);
    t.tm_sec = std::stoi(m[6]);
    t.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&t));
}

// Leaving (as on SIGTERM) while sixteen cameras record finishes sixteen whole files, each holding
// every frame taken, indexed to its end.
TEST_F(RecordingTest, LeavingDuringSixteenRecordingsFinishesEveryFile) {
    Configure(std::vector<CameraCodec>(16, {"Microsoft Video 1", MakeFourCC("MSVC")}));
    Start();
    for (int s = 0; s < 16; ++s) ASSERT_EQ(hub->SendMessage(UWM_START_RECORD, 0, s), kHubDone) << s;
    const fs::path videos = General().m_strVideoFolder;
    ASSERT_TRUE(WaitForFilesWithFrames(videos, 16, std::chrono::seconds(30)));
    hub->ExitApp();
    const auto files = AviFiles(videos);
    ASSERT_EQ(files.size(), 16u);
    for (const auto& file : files) {
        auto probe = peers::ProbeVideo(file.string());
        EXPECT_EQ(probe["error"], "") << file;
        AviReader reader;
        std::string error;
        ASSERT_TRUE(reader.Open(file.string(), &error)) << file << ": " << error;
        EXPECT_GT(reader.Index().size(), 0u) << file;
        EXPECT_EQ(reader.Index().size(), reader.Chunks().size()) << file;
        EXPECT_EQ(std::to_string(reader.Index().size()), probe["nb_read_frames"]) << file;
    }
}

TEST_F(RecordingTest, FiveSecondsFromTestCamerasPlayForFiveSecondsAtTheirRate) {
    Configure({{"Microsoft Video 1", MakeFourCC("MSVC")}, {"Motion JPEG", MakeFourCC("MJPG")}});
    Start();
    const struct {
        int slot;
        const char* codec;  // as ffprobe names the decoder
    } cases[] = {{0, "msvideo1"}, {1, "mjpeg"}};
    // Each command's moment is known to lie between the clock readings around it.
    Clock::time_point startBegin[2], startEnd[2], stopBegin[2], stopEnd[2];
    const int64_t before = std::time(nullptr);
    for (const auto& c : cases) {
        startBegin[c.slot] = Clock::now();
        ASSERT_EQ(hub->SendMessage(UWM_START_RECORD, 0, c.slot), kHubDone);
        startEnd[c.slot] = Clock::now();
    }
    ASSERT_TRUE(FramesRecorded(2 * 50)) << "five seconds of each camera";
    for (const auto& c : cases) {
        stopBegin[c.slot] = Clock::now();
        ASSERT_EQ(hub->SendMessage(UWM_STOP_RECORD, 0, c.slot), kHubDone);
        stopEnd[c.slot] = Clock::now();
    }
    const int64_t after = std::time(nullptr);
    // The stop's line comes once the file is finished.
    for (const char* name : {"cam1", "cam2"})
        ASSERT_TRUE(WaitUntil(
            [&] {
                return LogCount(std::string("|Stop video recording of the camera - ") + name +
                                " successfully.") == 1;
            },
            std::chrono::seconds(20)));

    const auto files = AviFiles(General().m_strVideoFolder);
    ASSERT_EQ(files.size(), 2u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec);
        const fs::path& file = files[static_cast<size_t>(c.slot)];
        const int64_t named = NameTime(file.filename().string(), c.slot);
        EXPECT_GE(named, before) << file;
        EXPECT_LE(named, after) << file;
        auto probe = peers::ProbeVideo(file.string());
        EXPECT_EQ(probe["error"], "");
        EXPECT_EQ(probe["codec_name"], c.codec);
        EXPECT_EQ(probe["width"], "320");
        EXPECT_EQ(probe["height"], "240");
        ASSERT_EQ(probe["r_frame_rate"], "10/1");
        using Seconds = std::chrono::duration<double>;
        const double shortest = Seconds(stopBegin[c.slot] - startEnd[c.slot]).count();
        const double longest = Seconds(stopEnd[c.slot] - startBegin[c.slot]).count();
        const double frames = std::stod(probe["nb_read_frames"]);
        // Its length in frames, rounded to the nearest: never a frame more.
        EXPECT_GE(frames, std::round(shortest * 10 - 0.5)) << "recorded for at least " << shortest << " s";
        EXPECT_LE(frames, std::round(longest * 10 + 0.5)) << "recorded for at most " << longest << " s";
        const std::string name = "cam" + std::to_string(c.slot + 1);
        EXPECT_EQ(LogCount("|Start to record video for the camera:" + name + " successfully."), 1);
        EXPECT_EQ(LogCount("|Stop video recording of the camera - " + name + " successfully."), 1);
    }
}

TEST_F(RecordingTest, ASecondStartKeepsTheRecordingAndItsFile) {
    Configure({{"Motion JPEG", MakeFourCC("MJPG")}});
    Start();
    ASSERT_EQ(hub->SendMessage(UWM_START_RECORD, 0, 0), kHubDone);
    const auto started = Clock::now();
    ASSERT_TRUE(FramesRecorded(6));
    EXPECT_EQ(hub->SendMessage(UWM_START_RECORD, 0, 0), kHubDone);
    ASSERT_TRUE(FramesRecorded(6));
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    ASSERT_EQ(hub->SendMessage(UWM_STOP_RECORD, 0, 0), kHubDone);

    const auto files = AviFiles(General().m_strVideoFolder);
    ASSERT_EQ(files.size(), 1u);
    // A reopened writer would hold only the frames after the second start.
    EXPECT_GE(std::stod(peers::ProbeVideo(files[0].string())["nb_read_frames"]), seconds * 10 - 1.0)
        << "the file holds the whole recording";
    EXPECT_EQ(LogCount("Start to record video for the camera:cam1"), 1);
}

// Recordings started in a second that already has one (two in one second, the clock set back a
// minute) get the next free name; every recording keeps its own file and frames.
TEST_F(RecordingTest, ARecordingInARepeatedSecondGetsTheNextFreeName) {
    setenv("TZ", "UTC", 1);
    tzset();
    std::atomic<int64_t> now{1709622489};  // 2024-03-05 07:08:09
    SetClockForTest([&] { return now.load(); });
    struct ClockBack {
        ~ClockBack() { SetClockForTest({}); }
    } clockBack;
    Configure({{"Motion JPEG", MakeFourCC("MJPG")}});
    Start();
    const fs::path videos = General().m_strVideoFolder;
    const struct {
        int64_t when;
        const char* name;
    } cases[] = {
        {1709622489, "1-20240305-070809.avi"},
        {1709622489, "1-20240305-070809-1.avi"},
        {1709622549, "1-20240305-070909.avi"},
        {1709622489, "1-20240305-070809-2.avi"},  // back 60 s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        now = c.when;
        ASSERT_EQ(hub->SendMessage(UWM_START_RECORD, 0, 0), kHubDone);
        ASSERT_TRUE(FramesRecorded(3));
        ASSERT_EQ(hub->SendMessage(UWM_STOP_RECORD, 0, 0), kHubDone);
        hub->m_recording.WaitClosed((videos / c.name).string());
    }
    const std::vector<fs::path> files = AviFiles(videos);
    ASSERT_EQ(files.size(), std::size(cases));
    for (const auto& c : cases) {
        AviReader reader;
        ASSERT_TRUE(reader.Open((videos / c.name).string())) << c.name;
        EXPECT_GE(reader.Index().size(), 3u) << c.name << " keeps its own frames";
    }
}

// A disk that holds the creation of every manual recording's file. Should the starts wait for it,
// it answers by itself after `patience`, so the test fails instead of hanging.
class HeldManualDisk {
public:
    HeldManualDisk(CMainDlg& hub, std::chrono::seconds patience) {
        m_gate->open = false;
        hub.m_recording.Recorder().SetFileOpener(
            RecordPurpose::Manual, [gate = m_gate](const std::string& path, std::string* error) {
                return ScriptedDisk::Opener(*gate)(path, error);
            });
        m_net = std::thread([this, patience] {
            std::unique_lock lock(m_mutex);
            if (!m_answered.wait_for(lock, patience, [&] { return m_returned; })) m_gate->open = true;
        });
    }
    ~HeldManualDisk() { StartsReturned(); }
    HeldManualDisk(const HeldManualDisk&) = delete;
    HeldManualDisk& operator=(const HeldManualDisk&) = delete;

    // Tells the disk that the starts returned; whether it still held them then.
    bool StartsReturned() {
        const bool held = !m_gate->open;
        {
            std::lock_guard lock(m_mutex);
            m_returned = true;
        }
        m_answered.notify_one();
        if (m_net.joinable()) m_net.join();
        return held;
    }
    void Answer() { m_gate->open = true; }

private:
    const std::shared_ptr<ScriptedDisk::Disk> m_gate = std::make_shared<ScriptedDisk::Disk>();
    std::mutex m_mutex;
    std::condition_variable m_answered;
    bool m_returned = false;
    std::thread m_net;
};

// A disk that does not answer never holds the window: the start goes on, the frames wait for the
// file, and the file is whole once the disk answers.
TEST_F(RecordingTest, AStartOnADiskThatDoesNotAnswerLeavesTheWindowFree) {
    Configure({{"Motion JPEG", MakeFourCC("MJPG")}});
    Start();
    HeldManualDisk disk(*hub, std::chrono::seconds(30));
    const int64_t result = hub->SendMessage(UWM_START_RECORD, 0, 0);
    EXPECT_TRUE(disk.StartsReturned()) << "the start waited for the disk";
    EXPECT_EQ(result, kHubDone);
    EXPECT_EQ(hub->State().slotRecording[0], 1);
    EXPECT_EQ(LogCount("|Start to record video for the camera:cam1 successfully."), 1);

    disk.Answer();
    const fs::path videos = General().m_strVideoFolder;
    ASSERT_TRUE(WaitForFilesWithFrames(videos, 1, std::chrono::seconds(30)));
    const std::string file = AviFiles(videos)[0].string();
    EXPECT_EQ(hub->SendMessage(UWM_STOP_RECORD, 0, 0), kHubDone);
    hub->m_recording.WaitClosed(file);
    const auto probe = peers::ProbeVideo(file);
    EXPECT_EQ(probe.count("error"), 0u) << probe.at("error");
    EXPECT_GT(std::stoi(probe.at("nb_read_frames")), 0);
}

// Sixteen starts in one turn of the event loop on a disk that holds every file's creation share
// one wait: they return while the disk still holds them all, and every file is whole once it answers.
TEST_F(RecordingTest, SixteenStartsOnADiskThatDoesNotAnswerShareOneWait) {
    Configure(std::vector<CameraCodec>(16, {"Motion JPEG", MakeFourCC("MJPG")}));
    Start();
    // Starts that each wait their own while for the disk outlast its patience.
    HeldManualDisk disk(*hub, std::chrono::seconds(12));
    std::vector<int64_t> results;
    for (int s = 0; s < 16; ++s) results.push_back(hub->SendMessage(UWM_START_RECORD, 0, s));
    EXPECT_TRUE(disk.StartsReturned()) << "the starts waited for the disk one after another";
    EXPECT_EQ(results, std::vector<int64_t>(16, kHubDone));
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ(
            LogCount("|Start to record video for the camera:cam" + std::to_string(s + 1) + " successfully."),
            1);

    disk.Answer();
    const fs::path videos = General().m_strVideoFolder;
    ASSERT_TRUE(WaitForFilesWithFrames(videos, 16, std::chrono::seconds(60)));
    for (int s = 0; s < 16; ++s) EXPECT_EQ(hub->SendMessage(UWM_STOP_RECORD, 0, s), kHubDone);
    for (const auto& file : AviFiles(videos)) {
        hub->m_recording.WaitClosed(file.string());
        const auto probe = peers::ProbeVideo(file.string());
        EXPECT_EQ(probe.count("error"), 0u) << file;
        EXPECT_GT(std::stoi(probe.at("nb_read_frames")), 0) << file;
    }
}

// Leaving gives up on a file the disk does not finish, says so in the log, and goes on.
TEST_F(RecordingTest, LeavingOnADiskThatDoesNotFinishAFileSaysSoAndLeaves) {
    Configure({{"Microsoft Video 1", MakeFourCC("MSVC")}});
    Start();
    const auto gate = std::make_shared<ScriptedDisk::Disk>();
    hub->m_recording.Recorder().SetFileOpener(RecordPurpose::Manual,
                                              [gate](const std::string& path, std::string* error) {
                                                  return ScriptedDisk::Opener(*gate)(path, error);
                                              });
    ASSERT_EQ(hub->SendMessage(UWM_START_RECORD, 0, 0), kHubDone);
    const fs::path videos = General().m_strVideoFolder;
    ASSERT_TRUE(WaitForFilesWithFrames(videos, 1, std::chrono::seconds(30)));
    const std::string file = AviFiles(videos)[0].string();
    gate->closable = false;
    std::atomic<bool> left{false};
    std::thread net([&] {
        // Should the exit wait for the disk, the disk answers after a while and the test says so.
        const auto end = Clock::now() + std::chrono::seconds(30);
        while (!left && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate->closable = true;
    });
    hub->ExitApp();
    const bool stillHeld = !gate->closable;
    left = true;
    net.join();
    EXPECT_TRUE(stillHeld) << "the exit waited for the file";
    std::string log;
    for (const auto& e : fs::directory_iterator(dir / "log")) {
        std::ifstream in(e.path());
        log += std::string(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(log.find(" The video file " + file + " could not be finished in time; it is left unfinished."),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Stop video recording of the camera - cam1 successfully."), std::string::npos) << log;
    hub.reset();  // the disk has answered: the file is finished as the recorder goes
    const auto probe = peers::ProbeVideo(file);
    EXPECT_EQ(probe.count("error"), 0u) << probe.at("error");
}

// A manual recording checks the free space when it starts and does not start the free-space tick,
// which the alert actions start; once running, the tick stops the manual recording too when the
// disk runs short.
TEST_F(RecordingTest, TheFreeSpaceTickIsLeftToAlertsAndStopsAManualRecordingAsTheDiskFills) {
    Configure({{"Motion JPEG", MakeFourCC("MJPG")}}, [](CGeneralData& g) {
        g.m_bVideoMinFree = 1;
        g.m_nVideoMinFreeMB = 1;
    });
    Start();
    ASSERT_EQ(hub->SendMessage(UWM_START_RECORD, 0, 0), kHubDone);
    ASSERT_TRUE(FramesRecorded(3));
    ASSERT_EQ(hub->State().slotRecording[0], 1);
    EXPECT_FALSE(hub->IsTimerSet(IDT_DISK_SPACE)) << "a manual recording started the free-space tick";
    hub->SendMessage(UWM_DISK_SPACE_TICK);
    EXPECT_EQ(hub->State().slotRecording[0], 1) << "room enough: the recording goes on";
    hub->m_store.m_sysData.m_general.m_nVideoMinFreeMB = INT32_MAX;  // the disk is now too full
    hub->SendMessage(UWM_DISK_SPACE_TICK);
    EXPECT_TRUE(WaitUntil([&] { return hub->State().slotRecording[0] == 0; }, std::chrono::seconds(20)))
        << "the recording went on below the minimum";
}

// A recording the free-space tick stops did not end as asked: it is logged as failed, after the
// reason, which the next tick does not repeat while nothing records.
TEST_F(RecordingTest, ARecordingStoppedShortOfDiskSpaceIsLoggedAsFailedAfterTheReason) {
    Configure({{"Motion JPEG", MakeFourCC("MJPG")}}, [](CGeneralData& g) {
        g.m_bVideoMinFree = 1;
        g.m_nVideoMinFreeMB = 1;
    });
    Start();
    ASSERT_EQ(hub->SendMessage(UWM_START_RECORD, 0, 0), kHubDone);
    General().m_nVideoMinFreeMB = INT32_MAX;  // the disk is now too full
    hub->SendMessage(UWM_DISK_SPACE_TICK);
    EXPECT_EQ(hub->State().slotRecording[0], 0);
    const std::string reason = "|Failed to record video because the free space is less than 2147483647 MB";
    const std::string stop = "|Stop video recording of the camera - cam1";
    ASSERT_TRUE(WaitUntil([&] { return LogCount(stop) == 1; }, std::chrono::seconds(20)));
    EXPECT_EQ(LogCount(stop + " failed."), 1);
    const auto lines = hub->m_store.m_sysData.m_logLines.Lines();
    const auto at = [&](const std::string& text) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    ASSERT_NE(at(reason), lines.end());
    EXPECT_LT(at(reason), at(stop));
    hub->SendMessage(UWM_DISK_SPACE_TICK);
    EXPECT_EQ(LogCount(reason), 1);
}

// A manual recording the free-space tick stopped goes on in a new file once the disk has room
// above its minimum again; one the user stopped meanwhile stays stopped.
TEST_F(RecordingTest, ARecordingStoppedShortOfDiskSpaceGoesOnOnceTheDiskHasRoom) {
    Configure({{"Motion JPEG", MakeFourCC("MJPG")}, {"Motion JPEG", MakeFourCC("MJPG")}},
              [](CGeneralData& g) {
                  g.m_bVideoMinFree = 1;
                  g.m_nVideoMinFreeMB = 1;
              });
    Start();
    const fs::path videos = General().m_strVideoFolder;
    for (int slot : {0, 1}) ASSERT_EQ(hub->SendMessage(UWM_START_RECORD, 0, slot), kHubDone);
    ASSERT_TRUE(FramesRecorded(4));
    General().m_nVideoMinFreeMB = INT32_MAX;  // the disk is now too full
    hub->SendMessage(UWM_DISK_SPACE_TICK);
    EXPECT_EQ(hub->State().slotRecording[0], 0);
    EXPECT_EQ(hub->State().slotRecording[1], 0);
    hub->SendMessage(UWM_STOP_RECORD, 0, 1);  // the user's word: slot 1 stays stopped
    hub->SendMessage(UWM_DISK_SPACE_TICK);
    EXPECT_EQ(hub->State().slotRecording[0], 0) << "started again below the minimum";
    const size_t before = AviFiles(videos).size();

    General().m_nVideoMinFreeMB = 1;  // room again
    EXPECT_TRUE(WaitUntil(
        [&] {
            hub->SendMessage(UWM_DISK_SPACE_TICK);
            return hub->State().slotRecording[0] == 1;
        },
        std::chrono::seconds(20)))
        << "the recording did not go on once the disk had room";
    EXPECT_EQ(hub->State().slotRecording[1], 0);
    EXPECT_TRUE(WaitForFilesWithFrames(videos, before + 1, std::chrono::seconds(30)));
    EXPECT_EQ(LogCount("|Start to record video for the camera:cam1 successfully."), 2);
}

TEST_F(RecordingTest, RefusedStartsLogFailedAndLeaveNothingBehind) {
    Configure({{"Microsoft Video 1", MakeFourCC("MSVC")}});
    Start();
    const std::string videos = General().m_strVideoFolder, gone = (dir / "gone").string();
    const struct {
        const char* name;
        int minFree;    // the record-only-above option
        int minFreeMB;  // its limit
        std::string folder;
        int slot;
        const char* camera;
    } cases[] = {
        // The limit in KB passes 32 bits: a 32-bit sum would wrap and let the recording start.
        {"less free space than the limit", 1, INT_MAX, videos, 0, "cam1"},
        {"free space that cannot be read", 1, 0, gone, 0, "cam1"},
        {"a file that cannot be created", 0, 0, gone, 0, "cam1"},
        {"a slot without a camera", 0, 0, videos, 5, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        General().m_bVideoMinFree = c.minFree;
        General().m_nVideoMinFreeMB = c.minFreeMB;
        General().m_strVideoFolder = c.folder;
        const int failedBefore =
            LogCount("|Start to record video for the camera:" + std::string(c.camera) + " failed.");
        EXPECT_EQ(hub->SendMessage(UWM_START_RECORD, 0, c.slot), kHubRefused);
        EXPECT_EQ(hub->State().slotRecording[c.slot], 0);
        EXPECT_EQ(LogCount("|Start to record video for the camera:" + std::string(c.camera) + " failed."),
                  failedBefore + 1);
        EXPECT_TRUE(AviFiles(videos).empty());
        EXPECT_FALSE(fs::exists(gone));
        EXPECT_FALSE(hub->m_recording.TimerRunning());
    }
    EXPECT_EQ(hub->SendMessage(UWM_STOP_RECORD, 0, 0), kHubDone);
    EXPECT_EQ(LogCount("|Stop video recording of the camera - cam1 failed."), 1);

    // Nothing of the refusals stands in the way of the next start.
    General().m_strVideoFolder = videos;
    EXPECT_EQ(hub->SendMessage(UWM_START_RECORD, 0, 0), kHubDone);
    EXPECT_EQ(hub->State().slotRecording[0], 1);
}

TEST_F(RecordingTest, TheRecordTimerRunsWhileASlotRecordsAndStopsAtTheIdleTickAfter) {
    Configure({{"Motion JPEG", MakeFourCC("MJPG")}});
    Start();
    EXPECT_FALSE(hub->m_recording.TimerRunning());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(hub->SendMessage(UWM_START_RECORD, 0, 0), kHubDone);
        EXPECT_TRUE(hub->m_recording.TimerRunning());
        EXPECT_TRUE(hub->IsTimerSet(IDT_RECORD_IDLE));
        hub->SendMessage(UWM_RECORD_IDLE_TICK);
        EXPECT_TRUE(hub->m_recording.TimerRunning()) << "a slot still records";
        ASSERT_EQ(hub->SendMessage(UWM_STOP_RECORD, 0, 0), kHubDone);
        hub->SendMessage(UWM_RECORD_IDLE_TICK);
        EXPECT_FALSE(hub->m_recording.TimerRunning());
        EXPECT_FALSE(hub->IsTimerSet(IDT_RECORD_IDLE));
    }
}

// A disk that never finishes a file held the process after its exit, joining the threads that
// write it, and with them the instance locks. The exit's bound ends the process (run in a child
// process of its own: the bound ends the whole program) and says what it gave up waiting for.
TEST_F(RecordingTest, TheExitsBoundEndsAProcessHeldByADiskThatNeverFinishesAFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Configure({{"Microsoft Video 1", MakeFourCC("MSVC")}});
    EXPECT_EXIT(
        {
            Start();
            hub->SetExitBounds(std::chrono::seconds(10), std::chrono::seconds(2));
            auto gate = std::make_shared<ScriptedDisk::Disk>();
            hub->m_recording.Recorder().SetFileOpener(RecordPurpose::Manual,
                                                      [gate](const std::string& path, std::string* error) {
                                                          return ScriptedDisk::Opener(*gate)(path, error);
                                                      });
            hub->SendMessage(UWM_START_RECORD, 0, 0);
            WaitForFilesWithFrames(General().m_strVideoFolder, 1, std::chrono::seconds(30));
            gate->closable = false;  // for good
            hub->ExitApp();
            hub.reset();
        },
        ::testing::ExitedWithCode(0),
        "kelvane: The exit did not end in time; the program ends without waiting for ");
}

TEST_F(RecordingTest, LeavingTheProgramFinishesARunningRecording) {
    Configure({{"Microsoft Video 1", MakeFourCC("MSVC")}});
    Start();
    ASSERT_EQ(hub->SendMessage(UWM_START_RECORD, 0, 0), kHubDone);
    const fs::path videos = General().m_strVideoFolder;
    ASSERT_TRUE(FramesRecorded(7));
    hub->ExitApp();

    const auto files = AviFiles(videos);
    ASSERT_EQ(files.size(), 1u);
    auto probe = peers::ProbeVideo(files[0].string());
    EXPECT_EQ(probe["error"], "");
    EXPECT_GE(std::stoi(probe["nb_read_frames"]), 6);
    std::string log;
    for (const auto& e : fs::directory_iterator(dir / "log")) {
        std::ifstream in(e.path());
        log += std::string(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(log.find(" Stop video recording of the camera - cam1 successfully."), std::string::npos) << log;
}

// Records onto a small file system of its own until it is full, then frees it. The file system is
// mounted in a mount namespace of a child run of this very test, which does the recording.
TEST_F(RecordingTest, ARecordingOnAFullDiskGoesOnInANewFileOnceTheDiskIsFreed) {
    const char* small = std::getenv("KV_SMALL_DISK");
    if (!small) {
        const fs::path mount = dir / "small";
        fs::create_directories(mount);
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        const std::string filter =
            "--gtest_filter=RecordingTest.ARecordingOnAFullDiskGoesOnInANewFileOnceTheDiskIsFreed";
        const std::string unshare =
            ::geteuid() == 0 ? "unshare --mount" : "unshare --user --map-root-user --mount";
        int status = -1;
        const std::string out = peers::RunCommand(
            unshare +
                " sh -c 'mount -t tmpfs -o size=32m kvsmall \"$0\" || exit 77; echo KV-MOUNTED; "
                "KV_SMALL_DISK=\"$0\" exec \"$1\" \"$2\"' '" +
                mount.string() + "' '" + self + "' '" + filter + "'",
            &status);
        if (out.find("KV-MOUNTED") == std::string::npos)
            GTEST_SKIP() << "cannot mount a small file system here: " << out;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        return;
    }

    Configure({{"Microsoft Video 1", MakeFourCC("MSVC")}}, [&](CGeneralData& g) {
        g.m_strVideoFolder = small;
        g.m_bVideoMinFree = 0;
    });
    Start();
    ASSERT_EQ(hub->SendMessage(UWM_START_RECORD, 0, 0), kHubDone);
    // Thirty seconds of pictures: an index longer than the last page of the file holds spare.
    ASSERT_TRUE(WaitUntil([&] { return hub->m_recording.Recorder().Counters().written >= 300; },
                          std::chrono::seconds(120)));
    // Then something else takes every page left; deleting it frees the room.
    const fs::path filler = fs::path(small) / "filler";
    {
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const std::string chunk(1 << 20, 'x');
        for (size_t size = chunk.size(); size >= 512;)
            if (::write(fd, chunk.data(), size) <= 0) size /= 2;
        ::close(fd);
    }
    ASSERT_TRUE(
        WaitUntil([&] { return LogCount("|Failed to write the video file " + std::string(small)) == 1; },
                  std::chrono::seconds(60)))
        << "the recording never met the full disk";
    EXPECT_EQ(LogCount("No space left on device. "), 1);
    EXPECT_EQ(LogCount(" The recording goes on in a new file once the disk has room again."), 1);
    EXPECT_EQ(hub->State().slotRecording[0], 1) << "the recording waits for room";
    EXPECT_EQ(AviFiles(small).size(), 1u);

    fs::remove(filler);
    ASSERT_TRUE(WaitUntil([&] { return LogCount("|The recording continues in the video file ") == 1; },
                          std::chrono::seconds(60)))
        << "nothing was recorded after the disk was freed";
    EXPECT_EQ(hub->State().slotRecording[0], 1);
    hub->ExitApp();
    hub.reset();

    // Every frame written before the disk filled plays, and so does what came after it was freed.
    const auto files = AviFiles(small);
    ASSERT_GE(files.size(), 2u);
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        uint8_t head[52] = {};
        ASSERT_TRUE(in.read(reinterpret_cast<char*>(head), sizeof head));
        const uint32_t frames = GetLE32(head + 48);
        EXPECT_GT(frames, 0u) << file;
        EXPECT_NE(GetLE32(head + 44) & AviWriter::kMainFlagHasIndex, 0u)
            << file << " was left without its index";
        auto probe = peers::ProbeVideo(file.string());
        EXPECT_EQ(probe["error"], "") << file;
        EXPECT_EQ(probe["nb_read_frames"], std::to_string(frames)) << file;
    }
}

// A recording whose disk fills waits for room for up to a minute with its button lit: the person
// is told at once, once a run, whether or not the alert services run.
TEST_F(RecordingTest, ARecordingThatWaitsForItsDiskIsToldAtOnceOnceARun) {
    Configure({{"Microsoft Video 1", MakeFourCC("MSVC")}, {"Microsoft Video 1", MakeFourCC("MSVC")}});
    Start();
    unsetenv("KELVANE_AUTO_ANSWER");
    std::vector<std::string> shown;
    SetNoticePresenter([&](const std::string& title, const std::string& text, MsgIcon,
                           std::function<void()>) { shown.push_back(title + ": " + text); });
    ScriptedDisk::Disk disk;
    hub->m_recording.Recorder().SetFileOpener(RecordPurpose::Manual, ScriptedDisk::Opener(disk));
    for (int slot : {0, 1}) ASSERT_EQ(hub->SendMessage(UWM_START_RECORD, 0, slot), kHubDone);
    ASSERT_TRUE(FramesRecorded(4));
    disk.Fail(ENOSPC);
    EXPECT_TRUE(WaitUntil([&] { return !shown.empty(); }, std::chrono::seconds(20)))
        << "nothing said while the recordings wait";
    ASSERT_TRUE(WaitUntil(
        [&] { return LogCount(" The recording goes on in a new file once the disk has room again.") == 2; }));
    QApplication::processEvents();
    SetNoticePresenter(nullptr);
    setenv("KELVANE_AUTO_ANSWER", "ok", 1);
    EXPECT_EQ(hub->State().slotRecording[0], 1) << "the recording waits";
    EXPECT_FALSE(hub->IsTimerSet(IDT_DISK_SPACE));
    EXPECT_EQ(shown,
              std::vector<std::string>{"Quarvel Lookwright Message: Video recording waits for its disk: the "
                                       "disk of the folder " +
                                       General().m_strVideoFolder +
                                       " is full. The recording goes on in a new file once the disk takes "
                                       "it again, or stops after a minute. Free some space on the disk or "
                                       "check it."});
    hub->ExitApp();  // while the disk its writers write on is still there
    hub.reset();
}

// A video folder whose free space cannot be read is not a disk short of room: the start is
// refused with the real cause, the folder that cannot be made, and what helps.
TEST_F(RecordingTest, ARecordingInAFolderThatCannotBeMadeIsRefusedWithTheRealCause) {
    const struct {
        const char* name;
        std::string under;  // what is where the folder's parent should be
        std::string box;
    } cases[] = {
        {"a file where its parent should be", "afile", "cannot be made (Not a directory)."},
        {"a parent that is gone", "gone", "does not exist."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path videos = dir / c.under / "videos";
        fs::remove_all(dir / c.under);
        if (c.under == "afile") std::ofstream(dir / c.under) << "x";
        Configure({{"Microsoft Video 1", MakeFourCC("MSVC")}}, [&](CGeneralData& g) {
            g.m_strVideoFolder = videos.string();
            g.m_bVideoMinFree = 1;
            g.m_nVideoMinFreeMB = 50;
        });
        Start();
        fs::remove_all(dir / c.under);  // whatever the start made of it
        if (c.under == "afile") std::ofstream(dir / c.under) << "x";
        unsetenv("KELVANE_AUTO_ANSWER");
        std::vector<std::string> shown;
        SetNoticePresenter([&](const std::string&, const std::string& text, MsgIcon, std::function<void()>) {
            shown.push_back(text);
        });
        EXPECT_EQ(hub->SendMessage(UWM_START_RECORD, 0, 0), kHubRefused);
        EXPECT_EQ(hub->SendMessage(UWM_START_RECORD, 0, 0), kHubRefused);
        SetNoticePresenter(nullptr);
        setenv("KELVANE_AUTO_ANSWER", "ok", 1);
        const std::string text = "The folder " + videos.string() + " " + c.box +
                                 " Recordings, snapshots, the log and the settings cannot be saved there.";
        EXPECT_EQ(shown, std::vector<std::string>{"Video recording could not start. " + text});
        EXPECT_EQ(LogCount("|" + text), 1);
        EXPECT_EQ(LogCount("free space"), 0);
        hub->ExitApp();
        hub.reset();
    }
}

// A recording that cannot start or stops for its disk (failing, below its free-space minimum) is
// told in a box that holds no window, once a run; the log lines stay as they were.
TEST_F(RecordingTest, ARecordingStoppedOrRefusedForItsDiskIsToldOnceARun) {
    const struct {
        const char* name;
        bool failingDisk;  // else: below the free-space minimum
        bool running;      // stopped while recording, else refused at the start
        const char* box;
    } cases[] = {
        {"a failing disk refuses the start", true, false,
         "Video recording could not start: the disk of the folder VIDEOS cannot be written (Input/output "
         "error)."},
        {"the free-space minimum refuses the start", false, false,
         "Video recording could not start: the free space of the folder VIDEOS is less than 2147483647 MB."},
        {"the free-space tick stops the recording", false, true,
         "Video recording stopped: the free space of the folder VIDEOS is less than 2147483647 MB."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Configure({{"Microsoft Video 1", MakeFourCC("MSVC")}}, [](CGeneralData& g) {
            g.m_bVideoMinFree = 1;
            g.m_nVideoMinFreeMB = 1;
        });
        Start();
        unsetenv("KELVANE_AUTO_ANSWER");
        std::vector<std::string> shown;
        SetNoticePresenter([&](const std::string& title, const std::string& text, MsgIcon,
                               std::function<void()>) { shown.push_back(title + ": " + text); });
        ScriptedDisk::Disk disk;
        if (c.failingDisk) {
            disk.Fail(EIO);
            hub->m_recording.Recorder().SetFileOpener(RecordPurpose::Manual, ScriptedDisk::Opener(disk));
        }
        if (c.running) {
            ASSERT_EQ(hub->SendMessage(UWM_START_RECORD, 0, 0), kHubDone);
            ASSERT_TRUE(FramesRecorded(2));
        }
        if (!c.failingDisk) General().m_nVideoMinFreeMB = INT32_MAX;  // the disk is now too full
        for (int twice = 0; twice < 2; ++twice) {
            if (c.running)
                hub->SendMessage(UWM_DISK_SPACE_TICK);
            else
                EXPECT_EQ(hub->SendMessage(UWM_START_RECORD, 0, 0), kHubRefused);
            if (c.running && twice == 0) {
                ASSERT_EQ(hub->SendMessage(UWM_START_RECORD, 0, 0), kHubRefused);
            }
        }
        SetNoticePresenter(nullptr);
        setenv("KELVANE_AUTO_ANSWER", "ok", 1);
        std::string box = c.box;
        box.replace(box.find("VIDEOS"), 6, General().m_strVideoFolder);
        EXPECT_EQ(shown, std::vector<std::string>{std::string("Quarvel Lookwright Message: ") + box +
                                                  " Free some space on the disk or check it, then start the "
                                                  "recording again."});
        hub->ExitApp();
        hub.reset();
    }
}

}  // namespace
