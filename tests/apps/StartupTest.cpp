#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <regex>
#include <utility>

#include "apps/ProgramRun.h"
#include "core/HelperFunc.h"
#include "core/SysDataStore.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/TempFolder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
class KelvaneStartup : public ::testing::Test {
protected:
    void SetUp() override {
        root = temp.Path();
        StageProgramFolder(root / "prog");
        fs::create_directories(root / "run");
        env = {{"KELVANE_PROGRAM_DIR", (root / "prog").string()},
               {"XDG_RUNTIME_DIR", (root / "run").string()}};
    }

    std::string LockFile(const char* run = "run") const {
        return (root / run / "Quarvel Pendravel 10.1.lock").string();
    }
    // True while some process holds the instance lock of that runtime folder.
    bool LockHeld(const char* run = "run") const {
        int fd = ::open(LockFile(run).c_str(), O_RDWR);
        if (fd < 0) return false;
        bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        return held;
    }
    // Root writes anywhere: the program is to run as an ordinary user (65534) who owns `owned`
    // (when given); returns the launcher and sets what such a run needs in `extra`.
    std::vector<std::string> AsOrdinaryUser(std::map<std::string, std::string>& extra,
                                            const fs::path& owned = {}) {
        if (::geteuid() != 0) return {};
        fs::permissions(root, fs::perms(0755));  // a fresh test folder is its maker's alone
        EXPECT_EQ(::chown((root / "run").c_str(), 65534, 65534), 0);
        if (!owned.empty()) {
            EXPECT_EQ(::chown(owned.c_str(), 65534, 65534), 0);
            for (const auto& e : fs::recursive_directory_iterator(owned))
                EXPECT_EQ(::lchown(e.path().c_str(), 65534, 65534), 0) << e.path();
        }
        extra["HOME"] = (root / "run").string();
        return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    std::unique_ptr<ProgramRun> Start(const std::string& tag, std::map<std::string, std::string> extra = {},
                                      std::vector<std::string> launcher = {}) {
        auto e = env;
        for (auto& [k, v] : extra) e[k] = v;
        return std::make_unique<ProgramRun>("kelvane", e, (root / (tag + ".err")).string(),
                                            std::move(launcher));
    }
    // `second` was refused with the single-instance text while `first` runs on.
    static void ExpectRefusedBeside(ProgramRun& second, ProgramRun& first) {
        EXPECT_EQ(second.Wait(std::chrono::seconds(30)), 1);
        EXPECT_NE(second.Stderr().find(
                      "messagebox: [information: ok] kelvane: Another Quarvel Pendravel 10.1 is running."),
                  std::string::npos)
            << second.Stderr();
        EXPECT_EQ(first.Wait(std::chrono::milliseconds(0)), -1) << "the first instance must be unaffected";
    }

    // Settings that back up the settings file at every exit into `share`, and what a run needs for
    // every write under `share` to hang for good: a destination that never answers.
    std::map<std::string, std::string> BackUpAtExitToAShareThatHangs(const fs::path& share) {
        {
            // The records make their folders in the program folder: the run's, not this test's.
            setenv("KELVANE_PROGRAM_DIR", (root / "prog").c_str(), 1);
            CSysDataStore store((root / "prog" / "SysData.dat").string());
            [[maybe_unused]] const bool none = store.SaveOrLoad(false);  // no file yet: the defaults
            auto& b = store.m_sysData.m_backup;
            b.m_bEnabled = 1;
            b.m_bAtExit = 1;
            b.m_bDataFile = 1;
            b.m_strDestFolder = share.string();
            EXPECT_TRUE(store.SaveOrLoad(true));
            unsetenv("KELVANE_PROGRAM_DIR");
        }
        fs::create_directories(share);
        const char* asan = std::getenv("ASAN_OPTIONS");
        return {{"LD_PRELOAD", KV_HANG_WRITES_LIB},
                {"KV_HANG_WRITES_UNDER", share.string() + "/"},
                // The preloaded library comes before the sanitizer's runtime.
                {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0"}};
    }
    std::string LogText() const {
        std::string log;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(root / "prog" / "log", ec)) {
            log += ReadText(e.path());
        }
        return log;
    }
    // The inode of the settings file: the exit's save replaces the file.
    // Changes whenever the settings file is written anew (its inode alone may come back: the exit
    // saves twice, and the second save can take the inode the first one freed).
    std::pair<ino_t, int64_t> SettingsStamp() const {
        struct stat st {};
        if (::stat((root / "prog" / "SysData.dat").c_str(), &st) != 0) return {0, 0};
        return {st.st_ino, int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
    }

    TempFolder temp{"kv-start"};
    fs::path root;
    std::map<std::string, std::string> env;
};

TEST_F(KelvaneStartup, SecondInstanceIsRefusedAndKillNineFreesTheLock) {
    auto first = Start("first");
    ASSERT_TRUE(first->Started());
    ASSERT_TRUE(WaitUntil([&] { return LockHeld(); }, 20s)) << first->Stderr();

    auto second = Start("second", {{"KELVANE_AUTO_ANSWER", "ok"}});
    ExpectRefusedBeside(*second, *first);

    first->Signal(SIGKILL);
    first->Wait(10s);
    EXPECT_FALSE(LockHeld());
    auto third = Start("third");
    EXPECT_TRUE(WaitUntil([&] { return LockHeld(); }, 20s)) << third->Stderr();
    third->Signal(SIGTERM);
    EXPECT_EQ(third->Wait(30s), 0);
}

// Two stations on one program folder recorded into the same files; the runtime folder alone does
// not tell them apart.
TEST_F(KelvaneStartup, ASecondStartOnTheSameProgramFolderIsRefusedWhateverItsRuntimeFolder) {
    auto first = Start("first");
    ASSERT_TRUE(first->Started());
    ASSERT_TRUE(WaitUntil([&] { return LockHeld(); }, 20s)) << first->Stderr();
    fs::create_directories(root / "run2");
    auto second =
        Start("second", {{"XDG_RUNTIME_DIR", (root / "run2").string()}, {"KELVANE_AUTO_ANSWER", "ok"}});
    ExpectRefusedBeside(*second, *first);
    first->Signal(SIGTERM);
    EXPECT_EQ(first->Wait(30s), 0);

    // The folder is free again once the first has ended.
    auto third = Start("third", {{"XDG_RUNTIME_DIR", (root / "run2").string()}});
    EXPECT_TRUE(WaitUntil([&] { return LockHeld("run2"); }, 20s));
    third->Signal(SIGTERM);
    EXPECT_EQ(third->Wait(30s), 0) << third->Stderr();
}

TEST_F(KelvaneStartup, SigtermSavesTheSettings) {
    auto run = Start("run");
    ASSERT_TRUE(WaitUntil([&] { return LockHeld(); }, 20s)) << run->Stderr();
    run->Signal(SIGTERM);
    ASSERT_EQ(run->Wait(30s), 0) << run->Stderr();
    std::ifstream in(root / "prog" / "SysData.dat", std::ios::binary);
    std::string head(30, '\0');
    in.read(head.data(), 30);
    EXPECT_EQ(head, std::string("\x1dSysData Manager - StoreObject"));
    EXPECT_FALSE(LockHeld());
}

TEST_F(KelvaneStartup, AnUnusableLockFileIsReportedWithItsCause) {
    fs::create_directory(LockFile());  // a folder where the lock file goes
    auto run = Start("run", {{"KELVANE_AUTO_ANSWER", "ok"}});
    EXPECT_EQ(run->Wait(30s), 1);
    const std::string err = run->Stderr();
    EXPECT_EQ(err.find("Another Quarvel Pendravel 10.1 is running."), std::string::npos) << err;
    EXPECT_NE(err.find("The lock file that keeps Quarvel Pendravel 10.1 to one instance cannot be used: " +
                       LockFile() + ": Is a directory"),
              std::string::npos)
        << err;
}

// Run by a user who may not write the program folder, the station told of damaged settings files
// and lost every recording and the settings without saying why.
TEST_F(KelvaneStartup, AProgramFolderThatCannotBeWrittenIsNamedInABox) {
    const fs::path prog = root / "prog";
    std::map<std::string, std::string> extra = {{"KELVANE_AUTO_ANSWER", "ok"}};
    const std::vector<std::string> launcher = AsOrdinaryUser(extra);  // the folder stays root's
    fs::permissions(prog, fs::perms(0555));
    auto run = Start("run", extra, launcher);
    const std::string box = "messagebox: [warning: ok] Quarvel Lookwright Message: The folder " +
                            prog.string() + " cannot be written (Permission denied).";
    EXPECT_TRUE(WaitUntil([&] { return run->Stderr().find(box) != std::string::npos; }, 30s))
        << run->Stderr();
    EXPECT_EQ(run->Stderr().find("sysdata files may be corrupted"), std::string::npos);
    run->Signal(SIGTERM);
    EXPECT_EQ(run->Wait(30s), 0) << run->Stderr();
    // What could not be saved is still told, on standard error as the log cannot be written.
    EXPECT_NE(run->Stderr().find("Failed to save the settings file:" + (prog / "SysData.dat").string()),
              std::string::npos)
        << run->Stderr();
    fs::permissions(prog, fs::perms(0755));
}

// One flipped bit in the leading string used to pass for a foreign file: every setting was lost
// at exit without a copy or a log line.
TEST_F(KelvaneStartup, ADamagedSettingsFileIsKeptAsideAndItsReasonLogged) {
    {
        auto first = Start("first");
        ASSERT_TRUE(WaitUntil([&] { return LockHeld(); }, 20s)) << first->Stderr();
        first->Signal(SIGTERM);
        ASSERT_EQ(first->Wait(30s), 0) << first->Stderr();
    }
    const fs::path file = root / "prog" / "SysData.dat";
    std::string bytes = ReadText(file);
    ASSERT_GT(bytes.size(), 30u);
    bytes[3] ^= 0x01;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    fs::permissions(file, fs::perms(0644));
    fs::remove_all(root / "prog" / "log");

    auto run = Start("run");
    ASSERT_TRUE(WaitUntil([&] { return LockHeld(); }, 20s)) << run->Stderr();
    run->Signal(SIGTERM);
    ASSERT_EQ(run->Wait(30s), 0) << run->Stderr();
    EXPECT_EQ(ReadText(root / "prog" / "SysData.dat.bad"), bytes);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0600));
    const std::string log = LogText();
    EXPECT_NE(log.find("Loading the settings failed: " + file.string() + " is damaged"), std::string::npos)
        << log;
    EXPECT_NE(log.find("The settings file is damaged; it is kept as SysData.dat.bad."), std::string::npos);
}

// A backup at exit into a share that never answers held the exit for as long as the share hung,
// before the settings were saved. It is left after its bound, with the settings saved first.
TEST_F(KelvaneStartup, AnExitBackupToAShareThatHangsIsLeftWithTheSettingsSaved) {
    const auto hanging = BackUpAtExitToAShareThatHangs(root / "share");
    const auto before = SettingsStamp();
    auto run = Start("run", hanging);
    ASSERT_TRUE(WaitUntil([&] { return LockHeld(); }, 20s)) << run->Stderr();
    run->Signal(SIGTERM);
    ASSERT_EQ(run->Wait(60s), 0) << run->Stderr();
    EXPECT_NE(SettingsStamp(), before) << "saved at exit";
    const std::string log = LogText();
    const auto left = log.find("The backup did not end in time at the exit; it is left unfinished.");
    EXPECT_NE(left, std::string::npos) << log;
    EXPECT_GT(left, log.find("Exits ***"));
    EXPECT_FALSE(LockHeld());
}

// During an exit the event loop is busy: a second SIGTERM still ends the process at once, and the
// log says what the exit was waiting for.
TEST_F(KelvaneStartup, ASecondSigtermEndsAHeldExit) {
    auto run = Start("run", BackUpAtExitToAShareThatHangs(root / "share"));
    ASSERT_TRUE(WaitUntil([&] { return LockHeld(); }, 20s)) << run->Stderr();
    run->Signal(SIGTERM);
    // The backup thread runs: the exit has saved the settings and is at its backup.
    ASSERT_TRUE(WaitUntil([&] { return run->HasThread("backup"); }, 30s));
    run->Signal(SIGTERM);
    ASSERT_EQ(run->Wait(60s), 0) << run->Stderr();
    const std::string log = LogText();
    EXPECT_NE(log.find("The exit was asked for again; the program ends without waiting for the backup."),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("it is left unfinished"), std::string::npos) << "ended before the backup's bound";
    EXPECT_FALSE(LockHeld());
    // A new start is not refused.
    auto next = Start("next");
    EXPECT_TRUE(WaitUntil([&] { return LockHeld(); }, 20s)) << next->Stderr();
    next->Signal(SIGTERM);
    EXPECT_EQ(next->Wait(60s), 0) << next->Stderr();
}

// Lines reach the daily log file while the program runs, so a kill -9 leaves them there.
TEST_F(KelvaneStartup, TheLogSurvivesAKillNine) {
    auto run = Start("run");
    ASSERT_TRUE(WaitUntil([&] { return LockHeld(); }, 20s)) << run->Stderr();
    EXPECT_TRUE(WaitUntil(
        [&] { return LogText().find("*** Quarvel Pendravel 10.1 Starts ***") != std::string::npos; }, 20s))
        << LogText();
    run->Signal(SIGKILL);
    EXPECT_EQ(run->Wait(10s), 128 + SIGKILL);
    const std::string log = LogText();
    EXPECT_NE(log.find("*** Quarvel Pendravel 10.1 Starts ***"), std::string::npos) << log;
    EXPECT_EQ(log.find('|'), std::string::npos) << "the file form is kept";
}

// A disk remounted read-only under the running station: its recordings failed with lines on
// standard error only, nothing on screen, and the exit blamed damaged setup files. The user is
// told once, with the box the start shows for such a folder, and the log holds the true cause.
TEST_F(KelvaneStartup, AFolderThatTurnsReadOnlyWhileRunningIsToldOnceAndItsCauseLogged) {
    const fs::path prog = root / "prog";
    const struct {
        const char* what;
        std::vector<fs::path> readOnly;
        bool logWritable;  // else the log's lines come out on standard error at the exit
    } cases[] = {
        {"the cache folder", {prog / "Cache"}, true},
        {"the whole program folder",
         {prog, prog / "Cache", prog / "log", prog / "video", prog / "snapshot", prog / "sysdata"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(prog);
        StageProgramFolder(prog);
        setenv("KELVANE_PROGRAM_DIR", prog.c_str(), 1);  // the records name their folders in it
        {
            CSysDataStore store((prog / "SysData.dat").string());
            CCameraData cam;
            cam.m_strType = "webcam";
            cam.m_strName = "cam1";
            cam.m_strDeviceName = "Test Pattern 1";
            cam.m_strDevicePath = "testpattern:1";
            cam.m_nDeviceIndex = 0;
            cam.m_bCacheForButtons = 1;  // a cache segment every second: a write that goes on failing
            store.m_sysData.m_cameras.push_back(cam);
            store.m_sysData.m_general.m_bWelcomeAtStart = 0;
            ASSERT_TRUE(store.SaveOrLoad(true));
        }
        unsetenv("KELVANE_PROGRAM_DIR");
        for (const char* sub : {"Cache", "log", "video", "snapshot"}) fs::create_directories(prog / sub);
        std::map<std::string, std::string> extra = {{"KELVANE_AUTO_ANSWER", "ok"},
                                                    {"KELVANE_TEST_CAMERAS", "1"}};
        const std::vector<std::string> launcher = AsOrdinaryUser(extra, prog);
        auto run = Start(std::string("readonly-") + (c.logWritable ? "cache" : "all"), extra, launcher);
        const auto logText = [&] {
            std::string log;
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(prog / "log", ec)) {
                log += ReadText(e.path());
            }
            return log;
        };
        const auto cacheFiles = [&] {
            std::error_code ec;
            size_t n = 0;
            for (const auto& e : fs::directory_iterator(prog / "Cache", ec))
                n += e.path().extension() == ".avi";
            return n;
        };
        ASSERT_TRUE(WaitUntil([&] { return cacheFiles() > 0 && !logText().empty(); }, 60s))
            << "the cache records and the log is written: " << run->Stderr();
        ASSERT_EQ(run->Stderr().find("messagebox:"), std::string::npos) << run->Stderr();

        for (const fs::path& folder : c.readOnly) fs::permissions(folder, fs::perms(0555));
        if (!c.logWritable)  // as on a read-only mount, where the daily file cannot be appended to either
            for (const auto& e : fs::directory_iterator(prog / "log"))
                fs::permissions(e.path(), fs::perms(0444));
        const std::regex box("messagebox: \\[warning: ok\\] Quarvel Lookwright Message: The folder " +
                             prog.string() + "/(Cache|log) cannot be written \\(Permission denied\\)\\.");
        const auto boxes = [&] {
            const std::string err = run->Stderr();
            return std::distance(std::sregex_iterator(err.begin(), err.end(), box), std::sregex_iterator());
        };
        EXPECT_TRUE(WaitUntil([&] { return boxes() >= 1; }, 60s)) << run->Stderr();
        if (c.logWritable) {
            // The cache records again, then fails again: the box is not shown a second time.
            const auto failedRuns = [&] {
                const std::string log = logText(),
                                  line = "Start to record the cache video of the camera - cam1 failed.";
                size_t n = 0;
                for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
                return n;
            };
            ASSERT_TRUE(WaitUntil([&] { return failedRuns() == 1; }, 60s)) << logText();
            fs::permissions(prog / "Cache", fs::perms(0755));
            ASSERT_TRUE(WaitUntil(
                [&] {
                    return logText().find("Recording the cache video of the camera - cam1 again.") !=
                           std::string::npos;
                },
                60s))
                << logText();
            fs::permissions(prog / "Cache", fs::perms(0555));
            EXPECT_TRUE(WaitUntil([&] { return failedRuns() == 2; }, 60s)) << logText();
        }
        run->Signal(SIGTERM);
        EXPECT_EQ(run->Wait(60s), 0) << run->Stderr();
        EXPECT_EQ(boxes(), 1) << run->Stderr();
        // The log (the file, or what is left of it on standard error) names the folder and the cause.
        const std::string told = c.logWritable ? logText() : run->Stderr();
        EXPECT_TRUE(
            std::regex_search(told, std::regex(":[0-9]{2}[| ]The folder " + prog.string() +
                                               "/(Cache|log) cannot be written \\(Permission denied\\)\\. ")))
            << told;
        EXPECT_EQ(run->Stderr().find("Please run the setup program again"), std::string::npos);
        for (const fs::path& folder : c.readOnly) fs::permissions(folder, fs::perms(0755));
    }
}
}  // namespace
