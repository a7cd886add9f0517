#include <gtest/gtest.h>
#include <sys/file.h>

#include "apps/ProgramRun.h"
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
        env = {{"KELVANE_PROGRAM_DIR", (root / "prog").string()}, {"XDG_RUNTIME_DIR", (root / "run").string()}};
    }

    std::string LockFile() const { return (root / "run" / "Quarvel Pendravel 10.1.lock").string(); }
    // True while some process holds the instance lock.
    bool LockHeld() const {
        int fd = ::open(LockFile().c_str(), O_RDWR);
        if (fd < 0) return false;
        bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        return held;
    }
    std::unique_ptr<ProgramRun> Start(const std::string& tag, std::map<std::string, std::string> extra = {}) {
        auto e = env;
        for (auto& [k, v] : extra) e[k] = v;
        return std::make_unique<ProgramRun>("kelvane", e, (root / (tag + ".err")).string());
    }

    TempFolder temp{"kv-start"};
    fs::path root;
    std::map<std::string, std::string> env;
};

TEST_F(KelvaneStartup, SecondInstanceIsRefusedAndKillNineFreesTheLock) {
    auto first = Start("first");
    ASSERT_TRUE(first->Started());
    ASSERT_TRUE(WaitUntil([&] { return LockHeld(); }, 20s));

    auto second = Start("second", {{"KELVANE_AUTO_ANSWER", "ok"}});
    EXPECT_EQ(second->Wait(30s), 1);
    EXPECT_NE(second->Stderr().find("messagebox: [information: ok] kelvane: Another Quarvel Pendravel 10.1 is running."),
              std::string::npos)
        << second->Stderr();
    EXPECT_EQ(first->Wait(0ms), -1) << "the first instance must be unaffected";

    first->Signal(SIGKILL);
    first->Wait(10s);
    EXPECT_FALSE(LockHeld());
    auto third = Start("third");
    EXPECT_TRUE(WaitUntil([&] { return LockHeld(); }, 20s));
    third->Signal(SIGTERM);
    EXPECT_EQ(third->Wait(30s), 0);
}

TEST_F(KelvaneStartup, SigtermSavesTheSettings) {
    auto run = Start("run");
    ASSERT_TRUE(WaitUntil([&] { return LockHeld(); }, 20s));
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

// One flipped bit in the leading string used to pass for a foreign file: every setting was lost
// at exit without a copy or a log line.
TEST_F(KelvaneStartup, ADamagedSettingsFileIsKeptAsideAndItsReasonLogged) {
    {
        auto first = Start("first");
        ASSERT_TRUE(WaitUntil([&] { return LockHeld(); }, 20s));
        first->Signal(SIGTERM);
        ASSERT_EQ(first->Wait(30s), 0) << first->Stderr();
    }
    const fs::path file = root / "prog" / "SysData.dat";
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 30u);
    bytes[3] ^= 0x01;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    fs::permissions(file, fs::perms(0644));
    fs::remove_all(root / "prog" / "log");

    auto run = Start("run");
    ASSERT_TRUE(WaitUntil([&] { return LockHeld(); }, 20s));
    run->Signal(SIGTERM);
    ASSERT_EQ(run->Wait(30s), 0) << run->Stderr();
    std::ifstream bad(root / "prog" / "SysData.dat.bad", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bad), {}), bytes);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0600));
    std::string log;
    for (const auto& e : fs::directory_iterator(root / "prog" / "log")) {
        std::ifstream in(e.path());
        log.append(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(log.find("Loading the settings failed: " + file.string() + " is damaged"), std::string::npos)
        << log;
    EXPECT_NE(log.find("The settings file is damaged; it is kept as SysData.dat.bad."), std::string::npos);
}

// Lines reach the daily log file while the program runs, so a kill -9 leaves them there.
TEST_F(KelvaneStartup, TheLogSurvivesAKillNine) {
    auto logText = [&] {
        std::string log;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(root / "prog" / "log", ec)) {
            std::ifstream in(e.path());
            log.append(std::istreambuf_iterator<char>(in), {});
        }
        return log;
    };
    auto run = Start("run");
    ASSERT_TRUE(WaitUntil([&] { return LockHeld(); }, 20s));
    EXPECT_TRUE(WaitUntil(
        [&] { return logText().find("*** Quarvel Pendravel 10.1 Starts ***") != std::string::npos; }, 20s))
        << logText();
    run->Signal(SIGKILL);
    EXPECT_EQ(run->Wait(10s), 128 + SIGKILL);
    const std::string log = logText();
    EXPECT_NE(log.find("*** Quarvel Pendravel 10.1 Starts ***"), std::string::npos) << log;
    EXPECT_EQ(log.find('|'), std::string::npos) << "the file form is kept";
}
}  // namespace
