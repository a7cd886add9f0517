#include <ctime>
#include <fstream>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "HousekeepingFiles.h"
#include "core/HelperFunc.h"
#include "engine/housekeeping/BackupJob.h"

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

// A disk that counts the blocks written and runs `onWrite` before each.
class WatchedDisk final : public WritableFile {
public:
    WatchedDisk(std::unique_ptr<WritableFile> file, int& writes, const std::function<void()>& onWrite)
        : m_file(std::move(file)), m_writes(writes), m_onWrite(onWrite) {}
    bool WriteAt(uint64_t offset, std::initializer_list<Bytes> pieces) override {
        ++m_writes;
        if (m_onWrite) m_onWrite();
        return m_file->WriteAt(offset, pieces);
    }
    bool Truncate(uint64_t size) override { return m_file->Truncate(size); }
    bool Close() override { return m_file->Close(); }

private:
    std::unique_ptr<WritableFile> m_file;
    int& m_writes;
    const std::function<void()>& m_onWrite;
};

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

TEST_F(Backup, SecondRunKeepsPicturesAndVideosButReplacesLogsAndSettings) {
    ASSERT_TRUE(Run());
    Make("snap/1.jpg", 0, "snap1 changed");
    Make("video/1.avi", 0, "video1 changed");
    Make("log/20231114log.txt", 0, "log1 longer");
    Make("SysData.dat", 0, "settings changed");
    ASSERT_TRUE(Run());
    EXPECT_EQ(Read(Target("1.jpg")), "snap1");
    EXPECT_EQ(Read(Target("1.avi")), "video1");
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

TEST_F(Backup, MoveNeverReplacesAFileAlreadyBackedUp) {
    settings.m_bMoveVideos = 1;
    Make(Target("1.avi"), 0, "earlier");
    ASSERT_TRUE(Run());
    EXPECT_EQ(Read(Target("1.avi")), "earlier");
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
    for (const std::string& dest :
         {std::string(), std::string("dest"), Folder("missing"), Folder("snap/1.jpg")}) {
        settings.m_strDestFolder = dest;
        log.clear();
        EXPECT_FALSE(Run()) << dest;
        ASSERT_EQ(log.size(), 1u) << dest;
        EXPECT_EQ(log[0], "Backup failed: the destination folder is not set.");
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
// A stop asked while a large file is copied is heard within the file: the copy is not kept, and
// nothing after it is backed up.
TEST_F(Backup, StopEndsTheRunInsideALargeFile) {
    settings.m_bSnapshots = 0;
    sources.videoFolder = Folder("big");
    Make("big/big.avi", kDay, std::string((3 << 20) + 1, 'v'));  // four blocks
    std::stop_source stop;
    int writes = 0;
    const std::function<void()> onWrite = [&] { stop.request_stop(); };
    options.stop = stop.get_token();
    options.opener = [&](const std::string& path, std::string* error) -> std::unique_ptr<WritableFile> {
        auto file = OpenWritableFile(path, error);
        return file ? std::make_unique<WatchedDisk>(std::move(file), writes, onWrite) : nullptr;
    };
    EXPECT_FALSE(Run());
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(Exists(Target("big.avi")));
    EXPECT_EQ(Read("big/big.avi").size(), (3u << 20) + 1);
    EXPECT_FALSE(Exists(Target("20231114log.txt")));
    EXPECT_FALSE(Exists(Target("SysData.dat")));
}

// A video written to while it is copied (a recording still being written that no writer was known
// to hold) is left for a later run; the others are copied.
TEST_F(Backup, AVideoWrittenWhileCopiedIsLeftBehind) {
    const std::function<void()> none;
    int writes = 0;
    options.opener = [&](const std::string& path, std::string* error) -> std::unique_ptr<WritableFile> {
        if (path == Folder(Target("1.avi")))
            std::ofstream(dir / "video/1.avi", std::ios::binary | std::ios::app) << "more frames";
        auto file = OpenWritableFile(path, error);
        return file ? std::make_unique<WatchedDisk>(std::move(file), writes, none) : nullptr;
    };
    ASSERT_TRUE(Run());
    EXPECT_FALSE(Exists(Target("1.avi")));
    EXPECT_TRUE(Exists(Target("2M.AVI")));
    EXPECT_EQ(Read("video/1.avi"), "video1more frames");
}

// Returns just after the kernel's coarse clock ticked, so what follows runs early in a tick.
void AfterCoarseTick() {
    timespec first{}, now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &first);
    do ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    while (now.tv_sec == first.tv_sec && now.tv_nsec == first.tv_nsec);
}

// A recording begun just after the run started is left for a later run. The kernel stamps its
// writes from the coarse clock: early in a tick that stamp is older than the fine clock's reading
// at the start, so a start read from the fine clock takes the new video for an old one.
TEST_F(Backup, AVideoBegunJustAfterTheStartIsLeftBehind) {
    const std::function<void()> none;
    int writes = 0;
    options.opener = [&](const std::string& path, std::string* error) -> std::unique_ptr<WritableFile> {
        if (path == Folder(Target("1.jpg")))
            std::ofstream(dir / "video/new.avi", std::ios::binary) << "first frames";
        auto file = OpenWritableFile(path, error);
        return file ? std::make_unique<WatchedDisk>(std::move(file), writes, none) : nullptr;
    };
    // A few runs, each started early in a tick: a tick falling between the start and the write
    // could hide the fault from one run, not from all.
    for (int run = 0; run < 5; ++run) {
        std::filesystem::remove_all(dir / Target(""));
        std::filesystem::remove(dir / "video/new.avi");
        AfterCoarseTick();
        ASSERT_TRUE(Run()) << run;
        EXPECT_FALSE(Exists(Target("new.avi"))) << run;
        EXPECT_TRUE(Exists(Target("1.avi"))) << run;
    }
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
