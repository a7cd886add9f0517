#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "core/HelperFunc.h"
#include "engine/housekeeping/BackupJob.h"
#include "tests/engine/housekeeping/HousekeepingFiles.h"
#include "tests/kit/LinkSwapper.h"
#include "tests/kit/ScriptedDisk.h"
#include "tests/kit/WriterProcess.h"

namespace {
std::tm At(int weekday, int hour, int minute) {
    std::tm t{};
    t.tm_wday = weekday;
    t.tm_hour = hour;
    t.tm_min = minute;
    return t;
}

TEST(BackupSchedule, DueOnlyInTheConfiguredMinute) {
    CBackupSetData hourly, daily, weekly, other;
    hourly.m_nKind = 0;
    hourly.m_nHourlyMinute = 15;
    daily.m_nKind = 1;
    daily.m_nDailyHour = 12;
    daily.m_nDailyMinute = 30;
    weekly.m_nKind = 2;
    weekly.m_nWeekDay = 3;
    weekly.m_nWeeklyHour = 8;
    weekly.m_nWeeklyMinute = 0;
    other.m_nKind = 3;
    const struct {
        const CBackupSetData* settings;
        std::tm at;
        bool due;
    } cases[] = {
        {&hourly, At(0, 0, 15), true}, {&hourly, At(6, 23, 15), true}, {&hourly, At(0, 0, 16), false},
        {&daily, At(4, 12, 30), true}, {&daily, At(4, 13, 30), false}, {&daily, At(4, 12, 31), false},
        {&weekly, At(3, 8, 0), true},  {&weekly, At(2, 8, 0), false},  {&weekly, At(3, 9, 0), false},
        {&other, At(0, 0, 0), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackupJob::IsDue(*c.settings, c.at), c.due)
            << c.settings->m_nKind << " " << c.at.tm_wday << " " << c.at.tm_hour << ":" << c.at.tm_min;
}

class Backup : public HousekeepingFiles {
protected:
    void SetUp() override {
        HousekeepingFiles::SetUp();
        std::tm local{};
        CHelperFunc::LocalTime(kNow, local);
        day = CHelperFunc::FormatDate(local);
        sources.snapshotFolder = Folder("snap");
        sources.videoFolder = Folder("video");
        sources.logFolder = Folder("log");
        sources.settingsFile = Make("SysData.dat", 0, "settings");
        std::filesystem::create_directories(dir / "dest");
        settings.m_strDestFolder = Folder("dest");
        settings.m_bSnapshots = settings.m_bVideos = settings.m_bLogs = settings.m_bDataFile = 1;
        Make("snap/1.jpg", kDay, "snap1");
        Make("snap/.hidden.jpg", kDay);
        Make("snap/note.txt", kDay);
        Make("video/1.avi", kDay, "video1");
        Make("video/2M.AVI", kDay, "video2");
        Make("log/20231114log.txt", kDay, "log1");
    }
    bool Run() {
        options.held = [this](const std::string& p) { return held.count(p) > 0; };
        options.log = [this](const std::string& line) { log.push_back(line); };
        return BackupJob::Run(settings, sources, kNow, options);
    }
    std::string Target(const std::string& name) const { return "dest/" + day + "/" + name; }

    std::string day;
    CBackupSetData settings;
    BackupJob::Sources sources;
    std::set<std::string> held;
    std::vector<std::string> log;
    BackupJob::Options options;
};

TEST_F(Backup, CopiesEveryKindIntoTheDatedFolder) {
    ASSERT_TRUE(Run());
    EXPECT_EQ(Read(Target("1.jpg")), "snap1");
    EXPECT_EQ(Read(Target("1.avi")), "video1");
    EXPECT_EQ(Read(Target("2M.AVI")), "video2");
    EXPECT_EQ(Read(Target("20231114log.txt")), "log1");
    EXPECT_EQ(Read(Target("SysData.dat")), "settings");
    EXPECT_FALSE(Exists(Target(".hidden.jpg")));
    EXPECT_FALSE(Exists(Target("note.txt")));
    EXPECT_TRUE(Exists("snap/1.jpg"));  // copied, not moved
    EXPECT_TRUE(Exists("video/1.avi"));
    EXPECT_TRUE(log.empty());
}

// Pictures and videos already there whole (of their source's size) are kept; a copy whose size
// differs from its source (cut by an older program, or the source grew) is copied again.
TEST_F(Backup, SecondRunKeepsWholeCopiesRecopiesOthersAndReplacesLogsAndSettings) {
    ASSERT_TRUE(Run());
    Make("snap/1.jpg", 0, "SNAP1");           // the same size: the copy stands
    Make("video/1.avi", 0, "video1 longer");  // grown since
    Make(Target("2M.AVI"), 0, "vid");         // cut short
    Make("log/20231114log.txt", 0, "log1 longer");
    Make("SysData.dat", 0, "settings changed");
    ASSERT_TRUE(Run());
    EXPECT_EQ(Read(Target("1.jpg")), "snap1");
    EXPECT_EQ(Read(Target("1.avi")), "video1 longer");
    EXPECT_EQ(Read(Target("2M.AVI")), "video2");
    EXPECT_EQ(Read(Target("20231114log.txt")), "log1 longer");
    EXPECT_EQ(Read(Target("SysData.dat")), "settings changed");
}

TEST_F(Backup, MovingSnapshotsSkipsLogsAndSettings) {
    settings.m_bMoveSnapshots = 1;
    ASSERT_TRUE(Run());
    EXPECT_EQ(Read(Target("1.jpg")), "snap1");
    EXPECT_FALSE(Exists("snap/1.jpg"));
    EXPECT_TRUE(Exists("snap/.hidden.jpg"));
    EXPECT_TRUE(Exists("video/1.avi"));  // videos are copied unless they are moved too
    EXPECT_FALSE(Exists(Target("20231114log.txt")));
    EXPECT_FALSE(Exists(Target("SysData.dat")));
}

// A move keeps a whole copy already backed up (the source stays where it was) and replaces one of
// another size.
TEST_F(Backup, MoveKeepsAWholeCopyAndReplacesACutOne) {
    settings.m_bMoveVideos = 1;
    Make(Target("1.avi"), 0, "VIDEO1");
    Make(Target("2M.AVI"), 0, "vid");
    ASSERT_TRUE(Run());
    EXPECT_EQ(Read(Target("1.avi")), "VIDEO1");
    EXPECT_EQ(Read("video/1.avi"), "video1");  // left where it was
    EXPECT_EQ(Read(Target("2M.AVI")), "video2");
    EXPECT_FALSE(Exists("video/2M.AVI"));
}

TEST_F(Backup, FilesAWriterHoldsAreLeftAlone) {
    held.insert(Folder("video") + "/1.avi");
    for (int move : {0, 1}) {
        settings.m_bMoveVideos = move;
        ASSERT_TRUE(Run());
        EXPECT_FALSE(Exists(Target("1.avi"))) << move;
        EXPECT_EQ(Read("video/1.avi"), "video1") << move;
    }
    EXPECT_TRUE(Exists(Target("2M.AVI")));
}

TEST_F(Backup, UnusableDestinationIsRefusedAndLogged) {
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);  // a relative destination must not land here
    const std::string notSet = "Backup failed: the destination folder is not set.";
    const struct {
        std::string dest, line;
    } cases[] = {
        {"", notSet},
        {"dest", notSet},
        // Set, but not there (an unplugged disk), or not a folder.
        {Folder("missing"), "Backup failed: the destination folder " + Folder("missing") + " is missing."},
        {Folder("snap/1.jpg"),
         "Backup failed: the destination folder " + Folder("snap/1.jpg") + " is missing."},
    };
    for (const auto& c : cases) {
        settings.m_strDestFolder = c.dest;
        log.clear();
        EXPECT_FALSE(Run()) << c.dest;
        EXPECT_EQ(log, std::vector<std::string>{c.line}) << c.dest;
    }
    std::filesystem::current_path(cwd);
    EXPECT_FALSE(Exists(Target("")));
    EXPECT_FALSE(Exists("missing"));
    EXPECT_FALSE(std::filesystem::exists("/" + day));
    EXPECT_TRUE(Exists("snap/1.jpg"));
}

TEST_F(Backup, UncheckedKindsAreNotBackedUp) {
    settings.m_bSnapshots = settings.m_bVideos = settings.m_bLogs = settings.m_bDataFile = 0;
    ASSERT_TRUE(Run());
    EXPECT_TRUE(std::filesystem::is_empty(dir / Target("")));
}
// The names in the dated folder, hidden ones included, sorted.
std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A stop asked while a large file is copied is heard within the file: the copy is not kept, under
// its name or another, and nothing after it is backed up.
TEST_F(Backup, StopEndsTheRunInsideALargeFile) {
    sources.videoFolder = Folder("big");
    Make("big/big.avi", kDay, std::string((3 << 20) + 1, 'v'));  // four blocks
    std::stop_source stop;
    ScriptedDisk::Disk disk;
    disk.beforeWrite = [&](int64_t) { stop.request_stop(); };
    options.stop = stop.get_token();
    options.wrap = [&](const std::string& path,
                       std::unique_ptr<WritableFile> file) -> std::unique_ptr<WritableFile> {
        if (path.find("big.avi") == std::string::npos) return file;
        return ScriptedDisk::Wrapper(disk)(path, std::move(file));
    };
    EXPECT_FALSE(Run());
    EXPECT_EQ(disk.writes, 1);
    EXPECT_EQ(Read("big/big.avi").size(), (3u << 20) + 1);
    EXPECT_EQ(Names(dir / Target("")), (std::vector<std::string>{"20231114log.txt", "SysData.dat"}));
}

// A copy is written under a temporary name and takes its own only when whole: a process that ends
// in the middle of a copy (the exit's bound ran out) leaves no file under a real name, and the
// next run removes what it left and copies the file whole.
TEST_F(Backup, ARunCutMidCopyLeavesNoRealNameAndTheNextRunCleansUp) {
    sources.videoFolder = Folder("big");
    const std::string video((2 << 20) + 7, 'v');  // three blocks
    Make("big/big.avi", kDay, video);
    Make("dest/2023-11-13/.old.avi.tmp", 0, "left by an older cut run");
    Make("dest/mine/.keep.tmp", 0, "not the backup's");
    GTEST_FLAG_SET(death_test_style, "fast");  // the child writes into this test's folder
    EXPECT_EXIT(
        {
            ScriptedDisk::Disk disk;
            disk.beforeWrite = [](int64_t written) {
                if (written == 1) std::_Exit(0);  // the process ends with a block written
            };
            options.wrap = [&](const std::string& path,
                               std::unique_ptr<WritableFile> file) -> std::unique_ptr<WritableFile> {
                if (path.find("big.avi") == std::string::npos) return file;
                return ScriptedDisk::Wrapper(disk)(path, std::move(file));
            };
            Run();
            std::_Exit(1);
        },
        testing::ExitedWithCode(0), "");
    std::vector<std::string> left = Names(dir / Target(""));
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0], ".big.avi.tmp");  // the cut copy, under its temporary name
    EXPECT_EQ(left[1], "20231114log.txt");
    EXPECT_EQ(left[2], "SysData.dat");

    ASSERT_TRUE(Run());
    EXPECT_EQ(Read(Target("big.avi")), video);
    EXPECT_EQ(Names(dir / Target("")),
              (std::vector<std::string>{"1.jpg", "20231114log.txt", "SysData.dat", "big.avi"}));
    EXPECT_FALSE(Exists("dest/2023-11-13/.old.avi.tmp"));
    EXPECT_TRUE(Exists("dest/mine/.keep.tmp"));  // outside the backup's dated folders
}

// In the dated folders the backup removes only what its own cut runs left: a hidden file of
// another name stays, and so does a copy another program's backup into the same destination is
// writing at that moment, which that program then places.
TEST_F(Backup, LeavesTemporaryFilesNotItsOwnOrStillWritten) {
    Make("dest/2023-11-13/.old.avi.tmp", 0, "left by an older cut run");
    Make("dest/2023-11-13/.draft.odt.tmp", 0, "an editor's");
    Make("dest/2023-11-13/.notes.tmp", 0, "someone's");
    WriterProcess other(Folder("dest/2023-11-13/9.avi"), "another program's copy");
    ASSERT_FALSE(other.TempPath().empty());
    ASSERT_TRUE(Run());
    EXPECT_FALSE(Exists("dest/2023-11-13/.old.avi.tmp"));
    EXPECT_TRUE(Exists("dest/2023-11-13/.draft.odt.tmp"));
    EXPECT_TRUE(Exists("dest/2023-11-13/.notes.tmp"));
    EXPECT_TRUE(std::filesystem::exists(other.TempPath()));
    ASSERT_TRUE(other.Place());
    EXPECT_EQ(Read("dest/2023-11-13/9.avi"), "another program's copy");
}

// Someone who may write the destination puts a link in place of a copy's temporary file the
// moment it is made: the copy's bytes never go where the link points.
TEST_F(Backup, ALinkPutInPlaceOfACopysTemporaryFileIsNotFollowed) {
    settings.m_bSnapshots = settings.m_bVideos = settings.m_bLogs = 0;
    const std::string victim = Make("victim", 0, "keep");
    std::filesystem::create_directories(dir / Target(""));
    LinkSwapper swapper(Folder(Target(".SysData.dat.tmp")), victim);
    if (!swapper.Running()) GTEST_SKIP() << "no right to watch the file system (fanotify)";
    Run();
    EXPECT_EQ(Read("victim"), "keep");
}

// The settings file and the logs go first, then videos, then snapshots: a run cut short by the
// exit's bound still has the settings and the log.
TEST_F(Backup, SettingsAndLogsGoFirst) {
    std::vector<std::string> order;
    options.wrap = [&](const std::string& path, std::unique_ptr<WritableFile> file) {
        order.push_back(std::filesystem::path(path).filename());
        return file;
    };
    ASSERT_TRUE(Run());
    ASSERT_EQ(order.size(), 5u);
    std::sort(order.begin() + 2, order.begin() + 4);  // the videos in the folder's order
    EXPECT_EQ(order, (std::vector<std::string>{".SysData.dat.tmp", ".20231114log.txt.tmp", ".1.avi.tmp",
                                               ".2M.AVI.tmp", ".1.jpg.tmp"}));
}

// A video written to while it is copied (a recording still being written that no writer was known
// to hold) is left for a later run; the others are copied.
TEST_F(Backup, AVideoWrittenWhileCopiedIsLeftBehind) {
    options.wrap = [&](const std::string& path,
                       std::unique_ptr<WritableFile> file) -> std::unique_ptr<WritableFile> {
        if (path == Folder("dest/" + day + "/.1.avi.tmp"))
            std::ofstream(dir / "video/1.avi", std::ios::binary | std::ios::app) << "more frames";
        return file;
    };
    ASSERT_TRUE(Run());
    EXPECT_FALSE(Exists(Target("1.avi")));
    EXPECT_TRUE(Exists(Target("2M.AVI")));
    EXPECT_EQ(Read("video/1.avi"), "video1more frames");
}

// Whether a file is held is asked as its turn comes: a recording begun during the run (after the
// logs) is left alone, and one finished meanwhile is taken, whatever their time stamps say.
TEST_F(Backup, TheWriterIsAskedAsEachFileComes) {
    held.insert(Folder("video") + "/2M.AVI");
    options.wrap = [&](const std::string& path, std::unique_ptr<WritableFile> file) {
        if (path == Folder("dest/" + day + "/.20231114log.txt.tmp")) {
            Make("video/new.avi", -60, "first frames");  // begun now, stamped in the future
            held.insert(Folder("video") + "/new.avi");
            held.erase(Folder("video") + "/2M.AVI");  // the exit finished it
        }
        return file;
    };
    ASSERT_TRUE(Run());
    EXPECT_FALSE(Exists(Target("new.avi")));
    EXPECT_EQ(Read(Target("2M.AVI")), "video2");
}

// Every copy keeps the mode of its source: the settings file is readable by its owner alone, and
// a copy replacing an older, wider one is narrowed too.
TEST_F(Backup, CopiesKeepTheirSourcesMode) {
    const char* const files[] = {"SysData.dat", "snap/1.jpg", "video/1.avi", "log/20231114log.txt"};
    for (const mode_t mode : {0755, 0644, 0600}) {
        // Pictures and videos already backed up are kept: removed so each round copies them anew.
        std::filesystem::remove(dir / Target("1.jpg"));
        std::filesystem::remove(dir / Target("1.avi"));
        for (const char* file : files) ::chmod((dir / file).c_str(), mode);
        ASSERT_TRUE(Run()) << std::oct << mode;
        for (const char* file : files) {
            struct stat st {};
            const std::string copy = Target(std::filesystem::path(file).filename().string());
            ASSERT_EQ(::stat(Folder(copy).c_str(), &st), 0) << copy;
            EXPECT_EQ(st.st_mode & 07777, mode) << copy << " of a source with mode " << std::oct << mode;
        }
    }
}
}  // namespace
