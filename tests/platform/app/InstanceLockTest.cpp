/*
 * Exercises InstanceLock on real files in a temporary folder: exclusion between two holders,
 * refusal of unusable or foreign lock files, and the fallback location. The fixture points
 * XDG_RUNTIME_DIR into that folder, so Acquire("Title") works on the path Lock() gives, where some
 * tests plant an obstacle first. Error() then tells refusals apart: empty for another holder,
 * otherwise a text with the cause.
 */
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/app/InstanceLock.h"
#include "tests/kit/TempFolder.h"

namespace fs = std::filesystem;

namespace {
class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = temp.Path();
        fs::create_directories(dir / "run");
        const char* home = std::getenv("HOME");
        savedHome = home ? home : "";
        const char* run = std::getenv("XDG_RUNTIME_DIR");
        savedRun = run ? run : "";
        // An empty savedRun can mean unset or set to nothing, and TearDown treats the two
        // differently.
        hadRun = run != nullptr;
        setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    }
    void TearDown() override {
        setenv("HOME", savedHome.c_str(), 1);
        if (hadRun)
            setenv("XDG_RUNTIME_DIR", savedRun.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    // Has to match the path InstanceLock builds from the runtime folder and the title, or the
    // planted files would not be in its way.
    fs::path Lock() const { return dir / "run" / "Title.lock"; }

    TempFolder temp{"kv-lock"};
    fs::path dir;
    std::string savedHome, savedRun;
    bool hadRun = false;
};

TEST_F(InstanceLockTest, ASecondHolderIsRefusedAsAnotherInstance) {
    InstanceLock first, second;
    ASSERT_TRUE(first.Acquire("Title"));
    EXPECT_FALSE(second.Acquire("Title"));
    EXPECT_EQ(second.Error(), "");  // another instance, nothing wrong with the file
    // Both locks live in one process and still exclude each other; the refused object can try
    // again once the first lets go.
    first.Release();
    EXPECT_TRUE(second.Acquire("Title"));
}

TEST_F(InstanceLockTest, AnUnusableLockFileIsReportedWithItsCauseAndNoLinkIsFollowed) {
    struct Case {
        std::string name;
        std::function<void()> plant;
        std::string cause;
    } cases[] = {
        {"a folder", [&] { fs::create_directory(Lock()); }, "Is a directory"},
        {"a link to a new file", [&] { fs::create_symlink(dir / "planted", Lock()); }, "a symbolic link"},
        {"a link to a file",
         [&] {
             std::ofstream(dir / "victim") << "keep";
             fs::create_symlink(dir / "victim", Lock());
         },
         "a symbolic link"},
        {"a FIFO", [&] { ::mkfifo(Lock().c_str(), 0600); }, "not a regular file"},
    };
    for (const Case& c : cases) {
        // Clears the previous case's obstacle. remove_all deletes a symbolic link itself, not its
        // target, so victim is still there for the size check at the end.
        fs::remove_all(Lock());
        c.plant();
        InstanceLock lock;
        EXPECT_FALSE(lock.Acquire("Title")) << c.name;
        EXPECT_NE(lock.Error().find(c.cause), std::string::npos) << c.name << ": " << lock.Error();
        EXPECT_NE(lock.Error().find(Lock().string()), std::string::npos) << c.name;
    }
    EXPECT_FALSE(fs::exists(dir / "planted"));  // a planted link never creates its target
    // The text "keep" is four bytes, so this size shows that the file behind the link was neither
    // truncated nor added to.
    EXPECT_EQ(fs::file_size(dir / "victim"), 4u);
}

TEST_F(InstanceLockTest, AnotherUsersFileIsNotTaken) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs to hand a file to another user";
    std::ofstream(Lock()) << "";
    // Ownership is the one obstacle here: the file is regular and empty. A numeric id needs no
    // existing account.
    ASSERT_EQ(::chown(Lock().c_str(), 12345, 12345), 0);
    InstanceLock lock;
    EXPECT_FALSE(lock.Acquire("Title"));
    EXPECT_NE(lock.Error().find("owned by another user"), std::string::npos) << lock.Error();
}

TEST_F(InstanceLockTest, WithoutARuntimeFolderTheLockIsInAFolderOfTheUsersOwn) {
    unsetenv("XDG_RUNTIME_DIR");
    setenv("HOME", (dir / "home").c_str(), 1);
    fs::create_directory(dir / "home");
    EXPECT_EQ(InstanceLock::PathFor("Title"), (dir / "home" / ".cache" / "Title.lock").string());
    InstanceLock lock;
    ASSERT_TRUE(lock.Acquire("Title")) << lock.Error();
    struct stat st {};
    ASSERT_EQ(::stat((dir / "home" / ".cache").c_str(), &st), 0);
    // The mask drops the file type bits of st_mode. The test made just home, so .cache and its
    // mode come from Acquire.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}
}  // namespace
