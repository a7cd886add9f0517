#include <gtest/gtest.h>
#include <sys/file.h>

#include "apps/ProgramRun.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
class KelvaneStartup : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("kv-start-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        StageProgramFolder(root / "prog");
        fs::create_directories(root / "run");
        env = {{"KELVANE_PROGRAM_DIR", (root / "prog").string()}, {"XDG_RUNTIME_DIR", (root / "run").string()}};
    }
    void TearDown() override { fs::remove_all(root); }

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

    fs::path root;
    std::map<std::string, std::string> env;
};

TEST_F(KelvaneStartup, SecondInstanceIsRefusedAndKillNineFreesTheLock) {
    auto first = Start("first");
    ASSERT_TRUE(first->Started());
    ASSERT_TRUE(WaitUntil([&] { return LockHeld(); }, 20s));

    auto second = Start("second", {{"KELVANE_AUTO_ANSWER", "ok"}});
    EXPECT_EQ(second->Wait(30s), 1);
    EXPECT_NE(second->Stderr().find("messagebox: kelvane: Another Quarvel Pendravel 10.1 is running."),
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
}  // namespace
