/*
 * Drives the hub's periodic chores (deleting old files, scheduled publishing, backup, the disk
 * space check) and a few smaller services, under a clock the tests set. A test typically writes
 * settings with ConfigureTestCameras, changes them with Edit, lays out aged files with Make and
 * only then calls Start, because the hub reads its settings as it starts. After that it moves
 * `now` and sends the tick message itself rather than wait for a timer. The outcome is read from
 * the hub's state, the disk, the log or what was printed.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "HubFixture.h"
#include "core/HelperFunc.h"
#include "dialogkit/ShellOpen.h"
#include "peers/FreePort.h"
#include "platform/app/Clock.h"
#include "platform/net/Socket.h"
#include "tests/engine/ipcamera/TinyCamera.h"
#include "tests/kit/CivilTime.h"

namespace fs = std::filesystem;

namespace {
// 2024-03-10 is a Sunday.
using peers::FreePort;
}  // namespace

// The hub's clock and the file ages in Make both count from `now`, so assigning to it moves the
// two together.
class Housekeeping : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        now = LocalSeconds(2024, 3, 10, 14, 20, 5);
        // The function reads `now` through `this` at each call, so a test changes the time by
        // plain assignment, without setting the clock again.
        SetClockForTest([this] { return now; });
    }
    void TearDown() override {
        // The hub exits while the test clock still stands, so its last work sees the test's day.
        // The clock is given back afterwards, since the function set in SetUp points into this
        // fixture and must not outlive it.
        HubFixture::TearDown();
        SetClockForTest({});
    }
    // Changes the saved settings before the hub starts.
    void Edit(const std::function<void(CSysData&)>& edit) {
        // Loads the file, changes it and saves it whole, so ConfigureTestCameras has to have
        // written one before, if only with 0 cameras. A hub must not be running meanwhile: it
        // keeps settings of its own and saves them at its exit, over this change.
        CSysDataStore store((dir / "SysData.dat").string());
        ASSERT_TRUE(store.SaveOrLoad(false));
        edit(store.m_sysData);
        ASSERT_TRUE(store.SaveOrLoad(true));
    }
    std::string Make(const fs::path& path, int64_t ageSeconds, const std::string& content = "x") {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        // Access and modification time are both set, to `ageSeconds` before the test clock, not
        // the computer's. A file made with kDay is therefore one day old to the hub whenever the
        // test is run.
        struct timespec times[2] = {{now - ageSeconds, 0}, {now - ageSeconds, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        return path.string();
    }
    // The name of the day's backup folder, formed from the test clock with local time.
    std::string Today() const {
        std::tm local{};
        CHelperFunc::LocalTime(now, local);
        return CHelperFunc::FormatDate(local);
    }
    // Packs the first two slots into one number to compare: 0 for neither, 1 for slot 0 alone, 2
    // for slot 1 alone, 3 for both.
    int Monitored() const { return hub->State().slotMonitoring[0] + 2 * hub->State().slotMonitoring[1]; }

    int64_t now = 0;
    static constexpr int64_t kDay = 86400;
};

TEST_F(Housekeeping, StartUpDeletesOldRecordingsSnapshotsAndLogs) {
    ConfigureTestCameras(0);
    Edit([&](CSysData& d) {
        d.m_general.m_strVideoFolder = (dir / "video").string();
        d.m_general.m_strSnapshotFolder = (dir / "snap").string();
        d.m_general.m_nVideoMaxAgeDays = 5;
        d.m_general.m_nSnapMaxAgeDays = 0;  // zero days: keep every snapshot
        d.m_general.m_nLogMaxAgeDays = 2;
    });
    // The limit itself counts as too old: with 5 days allowed, a file of exactly 5 days goes and
    // one a minute younger stays. For the logs, with 2 days allowed, the date in the name and the
    // file's age agree (9 days and 1 day).
    Make(dir / "video/old.avi", 5 * kDay);
    Make(dir / "video/young.avi", 5 * kDay - 60);
    Make(dir / "snap/old.jpg", 50 * kDay);
    Make(dir / "log/20240301log.txt", 9 * kDay);
    Make(dir / "log/20240309log.txt", 1 * kDay);
    Start();
    EXPECT_FALSE(fs::exists(dir / "video/old.avi"));
    EXPECT_TRUE(fs::exists(dir / "video/young.avi"));
    EXPECT_TRUE(fs::exists(dir / "snap/old.jpg"));
    EXPECT_FALSE(fs::exists(dir / "log/20240301log.txt"));
    EXPECT_TRUE(fs::exists(dir / "log/20240309log.txt"));
}

TEST_F(Housekeeping, ScheduleStartsAndStopsPublishingAtTheTopOfTheHour) {
    ConfigureTestCameras(2);
    const int port = FreePort();
    Edit([&](CSysData& d) {
        auto& rm = d.m_remoteMonitor;
        rm.m_nPort = port;
        rm.m_strHomeDir = (dir / "webserver").string();
        rm.m_bEnabled = 1;
        rm.m_bAutoSchedule = 1;
        // The grid is indexed by weekday, Sunday being 0, and then by hour.
        rm.m_hourGrid[0][14] = 1;  // Sunday 14:00-15:00
        rm.m_hourGrid[0][15] = 0;
    });
    Start();
    EXPECT_TRUE(hub->IsTimerSet(IDT_MONITOR_SCHEDULE));
    const struct {
        int hour, minute;
        int monitored;  // slot 0 + 2 x slot 1 afterwards
    } ticks[] = {
        {14, 20, 0},              // inside the hour, past its top: nothing yet
        {14, 0, 3},               // the top of an allowed hour
        {14, 0, 3},               // the second tick of that minute finds nothing to do
        {14, 59, 3}, {15, 0, 0},  // the top of a clear hour
    };
    for (const auto& t : ticks) {
        // The seconds are 20, not 0: a tick anywhere in the first minute of the hour has to count
        // as its top.
        now = LocalSeconds(2024, 3, 10, t.hour, t.minute, 20);
        EXPECT_EQ(hub->SendMessage(UWM_MONITOR_SCHEDULE_TICK), kHubDone);
        EXPECT_EQ(Monitored(), t.monitored) << t.hour << ":" << t.minute;
    }
}

TEST_F(Housekeeping, ScheduleWithCheckedCamerasStartsOnlyThoseNamed) {
    ConfigureTestCameras(2);
    const int port = FreePort();
    Edit([&](CSysData& d) {
        auto& rm = d.m_remoteMonitor;
        rm.m_nPort = port;
        rm.m_strHomeDir = (dir / "webserver").string();
        rm.m_bAutoSchedule = 1;
        rm.m_bCheckedCamerasOnly = 1;
        // The camera is listed at position 5 but sits in slot 1, so it can only be found by its
        // name.
        rm.m_strScheduleCameras[5] = "cam2";
        rm.m_hourGrid[0][9] = 1;
    });
    Start();
    now = LocalSeconds(2024, 3, 10, 9, 0, 1);
    hub->SendMessage(UWM_MONITOR_SCHEDULE_TICK);
    EXPECT_EQ(Monitored(), 2);
    // Slot 0 is now published by hand beside the scheduled slot 1, which makes 3. The clear hour
    // at 10:00 must take away only the schedule's own camera and leave 1.
    hub->SendMessage(UWM_START_MONITOR, 0, 0);
    now = LocalSeconds(2024, 3, 10, 10, 0, 1);
    hub->SendMessage(UWM_MONITOR_SCHEDULE_TICK);
    EXPECT_EQ(Monitored(), 1);  // cam1 was started by hand and is not the schedule's
}

TEST_F(Housekeeping, ScheduleOffDoesNothing) {
    ConfigureTestCameras(1);
    Edit([&](CSysData& d) {
        d.m_remoteMonitor.m_bAutoSchedule = 0;
        // Every hour is allowed and the tick below comes at the top of one, so the switch alone
        // can hold publishing back. The tick is sent although no timer is set, which shows that
        // the handler checks the switch too.
        for (auto& day : d.m_remoteMonitor.m_hourGrid)
            for (auto& cell : day) cell = 1;
    });
    Start();
    EXPECT_FALSE(hub->IsTimerSet(IDT_MONITOR_SCHEDULE));
    now = LocalSeconds(2024, 3, 10, 9, 0, 1);
    hub->SendMessage(UWM_MONITOR_SCHEDULE_TICK);
    EXPECT_EQ(Monitored(), 0);
}

TEST_F(Housekeeping, BackupTickCopiesWhenDueAndLeavesARunningRecording) {
    ConfigureTestCameras(1);
    Edit([&](CSysData& d) {
        d.m_general.m_strVideoFolder = (dir / "video").string();
        d.m_general.m_strSnapshotFolder = (dir / "snap").string();
        auto& b = d.m_backup;
        b.m_bEnabled = 1;
        // With this kind the daily hour and minute decide, here 12:30.
        b.m_nKind = 1;
        b.m_nDailyHour = 12;
        b.m_nDailyMinute = 30;
        b.m_strDestFolder = (dir / "backup").string();
        b.m_bDataFile = 1;
    });
    // The destination has to exist beforehand: a missing one fails the backup, as the next test
    // shows.
    fs::create_directories(dir / "backup");
    Make(dir / "snap/1.jpg", kDay);
    Make(dir / "video/done.avi", kDay);
    Start();
    EXPECT_TRUE(hub->IsTimerSet(IDT_BACKUP));
    ASSERT_EQ(hub->SendMessage(UWM_START_RECORD, 0, 0), kHubDone);
    const fs::path target = dir / "backup" / Today();

    // Five seconds before the time nothing may begin, not even the day's folder.
    now = LocalSeconds(2024, 3, 10, 12, 29, 55);
    hub->SendMessage(UWM_BACKUP_TICK);
    EXPECT_FALSE(hub->BackupRunning());
    EXPECT_FALSE(fs::exists(target));

    now = LocalSeconds(2024, 3, 10, 12, 30, 5);
    hub->SendMessage(UWM_BACKUP_TICK);
    // The copying goes on after the tick has returned, so the files are looked for only once it
    // has ended.
    ASSERT_TRUE(WaitUntil([&] { return !hub->BackupRunning(); }));
    EXPECT_TRUE(fs::exists(target / "1.jpg"));
    EXPECT_TRUE(fs::exists(target / "done.avi"));
    EXPECT_TRUE(fs::exists(target / "SysData.dat"));
    int avis = 0;
    for (const auto& e : fs::directory_iterator(dir / "video")) avis += e.path().extension() == ".avi";
    EXPECT_EQ(avis, 2);  // the recording and the finished file
    int copied = 0;
    for (const auto& e : fs::directory_iterator(target)) copied += e.path().extension() == ".avi";
    EXPECT_EQ(copied, 1);  // the one being written stayed behind
}

// A destination not set and one set but not there (an unplugged disk) are each logged as such.
TEST_F(Housekeeping, BackupWithoutDestinationIsLogged) {
    const std::string missing = (dir / "unplugged").string();
    const struct {
        std::string dest, line;
    } cases[] = {
        {"", "Backup failed: the destination folder is not set."},
        {missing, "Backup failed: the destination folder " + missing + " is missing."},
    };
    ConfigureTestCameras(0);
    for (const auto& c : cases) {
        Edit([&](CSysData& d) {
            d.m_backup.m_bEnabled = 1;
            d.m_backup.m_nKind = 0;
            // Minute 20 is the minute of the fixture's clock, 14:20:05, so the backup is due at
            // once without moving `now`.
            d.m_backup.m_nHourlyMinute = 20;
            d.m_backup.m_strDestFolder = c.dest;
        });
        Start();
        hub->SendMessage(UWM_BACKUP_TICK);
        EXPECT_TRUE(WaitUntil([&] { return Logged(c.line); })) << c.dest;
        // The hub has to be gone before the next round's Edit, or its save at exit would replace
        // the new destination with the old one.
        hub->ExitApp();
        hub.reset();
    }
    // An empty destination joined with the day's name would give a folder at the root of the disk.
    // The missing destination must not be created either, or the backup would fill the wrong disk.
    EXPECT_FALSE(fs::exists("/" + Today()));
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(Housekeeping, DiskSpaceTickStopsRecordingsWhenTheVideoDiskIsShort) {
    ConfigureTestCameras(1);
    Start();
    ASSERT_EQ(hub->SendMessage(UWM_START_RECORD, 0, 0), kHubDone);
    // A reference into the running hub's settings, so each change below counts at the next tick
    // without a restart.
    auto& g = hub->m_store.m_sysData.m_general;
    g.m_bVideoMinFree = 0;
    // Multiplied by 1048576 in 32 bits this would wrap to -1048576, a limit that any free space
    // meets, and the last step would not stop the recording.
    g.m_nVideoMinFreeMB = INT32_MAX;  // more than any disk has, when counted in 64 bits
    hub->SendMessage(UWM_DISK_SPACE_TICK);
    EXPECT_EQ(hub->State().slotRecording[0], 1);
    g.m_bVideoMinFree = 1;
    g.m_nVideoMinFreeMB = 1;
    hub->SendMessage(UWM_DISK_SPACE_TICK);
    EXPECT_EQ(hub->State().slotRecording[0], 1);
    g.m_nVideoMinFreeMB = INT32_MAX;
    hub->SendMessage(UWM_DISK_SPACE_TICK);
    EXPECT_EQ(hub->State().slotRecording[0], 0);
}

TEST_F(Housekeeping, HelpOpensThePageInTheProgramFolderAndTellsWhenItCannot) {
    const char* const kHelpPage = "tessaly.htm";
    ConfigureTestCameras(0);
    Start();
    std::vector<std::string> opened;
    bool opens = true;
    SetShellOpenerForTest([&](const std::string& path, bool) {
        opened.push_back(path);
        return opens;
    });
    const fs::path page = dir / kHelpPage;
    const std::string failed = "Failed to open the help file " + page.string() + ".";
    // The page is taken away first, so that the opener is not even asked and the failure is told
    // from the missing file alone.
    fs::remove(page);
    testing::internal::CaptureStderr();
    EXPECT_EQ(hub->SendMessage(UWM_SHOW_HELP), kHubDone);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(Logged(failed));

    const fs::path built = fs::path(KV_BIN_DIR) / kHelpPage;
    ASSERT_TRUE(fs::exists(built)) << "the build stages the help page";
    fs::copy_file(built, page);
    EXPECT_EQ(hub->SendMessage(UWM_SHOW_HELP), kHubDone);
    EXPECT_EQ(opened, std::vector<std::string>{page.string()});

    // A page no program on the computer opens is logged and told, not silently dropped.
    opens = false;
    EXPECT_EQ(hub->SendMessage(UWM_SHOW_HELP), kHubDone);
    // The opener refers to local variables of this test, so it is removed before they go.
    SetShellOpenerForTest(nullptr);
    const std::string told = testing::internal::GetCapturedStderr();
    // The opener was asked twice, for the page that opened and the one that did not. The two boxes
    // counted below belong to the missing page and the refused one; the success shows none.
    EXPECT_EQ(opened.size(), 2u);
    const std::string box = "messagebox: [warning: ok] Quarvel Lookwright Message: " + failed + "\n";
    size_t boxes = 0;
    for (size_t at = told.find(box); at != std::string::npos; at = told.find(box, at + 1)) ++boxes;
    EXPECT_EQ(boxes, 2u) << told;
}

TEST_F(Housekeeping, WebClientCountShowsInTheTitle) {
    ConfigureTestCameras(0);
    Start();
    hub->SendMessage(UWM_WEB_CLIENT_OPENED);
    hub->SendMessage(UWM_WEB_CLIENT_OPENED);
    EXPECT_EQ(hub->windowTitle().toStdString(), "Webcam Remote Monitoring Service [2 connections]");
    hub->SendMessage(UWM_WEB_CLIENT_CLOSED);
    hub->SendMessage(UWM_WEB_CLIENT_CLOSED);
    // One close more than there were opens: the count has to stop at 0. If it went to -1, the next
    // open would show 0 connections instead of 1.
    hub->SendMessage(UWM_WEB_CLIENT_CLOSED);
    hub->SendMessage(UWM_WEB_CLIENT_OPENED);
    EXPECT_EQ(hub->windowTitle().toStdString(), "Webcam Remote Monitoring Service [1 connections]");
}

TEST_F(Housekeeping, IpCameraPictureComesFromTheCamerasPortField) {
    TinyCamera camera([](int fd) { Send(fd, "HTTP/1.0 200 OK\r\n\r\n" + TestJpeg()); });
    ConfigureTestCameras(0);
    Edit([&](CSysData& d) {
        const struct {
            const char* url;
            int port;
        } cams[] = {
            {"http://127.0.0.1:1/img/snap.jpg", camera.Port()},  // the URL's port is not the one used
            {"", camera.Port()},
            {"http://127.0.0.1/img/snap.jpg", 0},
            {"http://127.0.0.1/img/snap.jpg", 70000},
        };
        for (const auto& c : cams) {
            CCameraData cam;
            cam.m_strType = "ipcamera";
            cam.m_strName = std::string("ip") + std::to_string(d.m_cameras.size());
            cam.m_strUrl = c.url;
            cam.m_nIpPort = c.port;
            d.m_cameras.push_back(cam);
        }
    });
    Start();
    Frame frame(320, 240);
    // Refused are the indexes outside the list (-1, 4, 99), the empty URL (1), port 0 (2) and port
    // 70000 (3), which cut to 16 bits would become 4464. Each is tried five times because a
    // picture need not come with the first call, as the wait for camera 0 below allows.
    for (int index : {-1, 1, 2, 3, 4, 99}) {
        for (int i = 0; i < 5; ++i) EXPECT_EQ(hub->FetchIpCameraImage(index, frame), 0) << index;
    }
    EXPECT_TRUE(camera.Requests().empty());
    EXPECT_TRUE(WaitUntil([&] { return hub->FetchIpCameraImage(0, frame) == 1; }));
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.height, 240);
    ASSERT_FALSE(camera.Requests().empty());
    // The path is taken from the URL although its port is not; rfind from position 0 asks whether
    // the request begins with this text.
    EXPECT_EQ(camera.Requests()[0].rfind("GET /img/snap.jpg HTTP/1.1\r\n", 0), 0u);
}
