/*
 * Checks how FileRetention deletes files by age in whole days and by free disk space, on small
 * files made with chosen ages. Make puts a file in a folder and gives its path, Retainer builds
 * the object under test, and Exists tells what survived. Ages are seconds back from kNow, so a
 * negative one lies in the future. Free space comes from a function the test passes in, so the
 * disk's answers are scripted too.
 */
#include <string>
#include <vector>

#include "engine/housekeeping/FileRetention.h"
#include "tests/engine/housekeeping/HousekeepingFiles.h"

namespace {
class Retention : public HousekeepingFiles {
protected:
    std::vector<std::string> log;
    // The log function writes to this fixture's `log`, so a retainer must not outlive the fixture.
    // The free-space function may stay empty for calls that go by age or only search.
    FileRetention Retainer(FileRetention::FreeSpace freeSpace = {}) {
        return FileRetention([this](const std::string& line) { log.push_back(line); }, std::move(freeSpace));
    }
    // A disk of `capacityKB` on which each file in `folder` takes 100 KB.
    FileRetention::FreeSpace FakeDisk(int64_t capacityKB) {
        // Counts the folder anew on each call, hidden files included, so a deletion shows as 100
        // KB more at the next query. directory_iterator throws if the folder is missing.
        return [capacityKB](const std::string& folder) {
            int64_t used = 0;
            for (const auto& e : std::filesystem::directory_iterator(folder))
                if (e.is_regular_file()) used += 100;
            return capacityKB - used;
        };
    }
};

TEST_F(Retention, AgeDeletesWholeDaysAtOrPastTheLimitOnly) {
    const struct {
        const char* name;
        int64_t age;
        bool deleted;
    } files[] = {
        {"a.avi", 5 * kDay - 3600, false},   // 4 days 23 hours
        {"b.avi", 5 * kDay, true},           // exactly 5 days
        {"c.AVI", 9 * kDay, true},           // the extension in any case
        {"d.avi", -kDay, false},             // written "tomorrow"
        {".e.avi", 9 * kDay, false},         // hidden
        {"f.jpg", 9 * kDay, false},          // another kind
        {"sub.avi/g.avi", 9 * kDay, false},  // a folder and what is in it
        // The numbered names a repeated second gives age like any other.
        {"1-20240305-070809M-1.avi", 6 * kDay, true},
        {"1-20240305-070809M-2.avi", 4 * kDay, false},
    };
    for (const auto& f : files) Make(std::string("v/") + f.name, f.age);
    EXPECT_EQ(Retainer().DeleteFilesOlderThan(Folder("v"), ".avi", 5), 3);
    for (const auto& f : files) EXPECT_EQ(Exists(std::string("v/") + f.name), !f.deleted) << f.name;
}

TEST_F(Retention, AgeLimitOfZeroOrLessDeletesNothing) {
    Make("s/old.jpg", 30 * kDay);
    Make("s/new.jpg", 0);
    // A bare comparison of age with limit would take both files, since 30 >= 0 and 0 >= 0, so
    // these limits have to switch the deletion off.
    for (int days : {0, -1, -5}) {
        EXPECT_EQ(Retainer().DeleteFilesOlderThan(Folder("s"), ".jpg", days), 0) << days;
        EXPECT_TRUE(Exists("s/old.jpg"));
        EXPECT_TRUE(Exists("s/new.jpg"));
    }
}

TEST_F(Retention, EmptyExtensionTakesEveryFileButHiddenOnes) {
    Make("log/20230101log.txt", 10 * kDay);
    Make("log/notes", 10 * kDay);
    Make("log/.keep", 10 * kDay);
    Make("log/today.txt", 0);
    EXPECT_EQ(Retainer().DeleteFilesOlderThan(Folder("log"), "", 5), 2);
    EXPECT_TRUE(Exists("log/.keep"));
    EXPECT_TRUE(Exists("log/today.txt"));
}

TEST_F(Retention, MissingFolderMatchesNothing) {
    EXPECT_EQ(Retainer().DeleteFilesOlderThan(Folder("none"), ".avi", 1), 0);
    // 0 KB free is below 1 MB, so a deletion is wanted and only the missing folder keeps the count
    // at 0.
    EXPECT_EQ(Retainer([](const std::string&) {
                  return int64_t{0};
              }).DeleteOldestWhileBelow(Folder("none"), ".avi", 1),
              0);
}

TEST_F(Retention, FreeSpaceDeletesOldestFirstAndStopsAboveTheLimit) {
    for (int i = 1; i <= 5; ++i) Make("s/" + std::to_string(i) + ".jpg", i * kDay);  // 5.jpg is the oldest
    Make("s/.hidden.jpg", 99 * kDay);
    // 1300 KB disk, six files of 100 KB: 700 KB free, below 1 MB (1024 KB); three deletions
    // reach 1000 KB, still below, the fourth 1100 KB.
    EXPECT_EQ(Retainer(FakeDisk(1300)).DeleteOldestWhileBelow(Folder("s"), ".jpg", 1), 4);
    EXPECT_TRUE(Exists("s/1.jpg"));
    for (int i = 2; i <= 5; ++i) EXPECT_FALSE(Exists("s/" + std::to_string(i) + ".jpg")) << i;
    EXPECT_TRUE(Exists("s/.hidden.jpg"));
}

TEST_F(Retention, FreeSpaceAtOrAboveTheLimitOrUnknownDeletesNothing) {
    Make("s/1.jpg", 9 * kDay);
    const struct {
        int64_t freeKB;
        // Free space is in KB and the limit in MB: 2048 is exactly 2 MB and so not below it, -1
        // stands for a failed query, and 0 is not below a limit of 0.
        int64_t limitMB;
    } cases[] = {{2048, 2}, {5000, 2}, {-1, 2}, {0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(Retainer([&](const std::string&) {
                      return c.freeKB;
                  }).DeleteOldestWhileBelow(Folder("s"), ".jpg", c.limitMB),
                  0)
            << c.freeKB;
        EXPECT_TRUE(Exists("s/1.jpg"));
    }
}

TEST_F(Retention, FreeSpaceQueryFailingMidwayEndsTheDeletion) {
    for (int i = 1; i <= 3; ++i) Make("s/" + std::to_string(i) + ".jpg", i * kDay);
    int calls = 0;
    // The first query reports 10 KB, so 3.jpg goes; the second reports failure, so 2.jpg stays.
    // The counter is captured by reference and keeps counting even if the function is copied.
    auto failsAfterFirst = [&](const std::string&) { return calls++ == 0 ? int64_t{10} : int64_t{-1}; };
    EXPECT_EQ(Retainer(failsAfterFirst).DeleteOldestWhileBelow(Folder("s"), ".jpg", 1), 1);
    EXPECT_FALSE(Exists("s/3.jpg"));
    EXPECT_TRUE(Exists("s/2.jpg"));
}

TEST_F(Retention, FileThatCannotBeDeletedIsLoggedAndSkipped) {
    const std::string stuck = Make("v/old.avi", 9 * kDay);
    Make("v/mid.avi", 5 * kDay);
    Make("v/new.avi", 1 * kDay);
    if (!MakeUndeletable(stuck)) GTEST_SKIP() << "immutable files are not available here";
    // Always short of space: every file is tried once, the stuck one is not retried forever.
    EXPECT_EQ(Retainer([](const std::string&) {
                  return int64_t{0};
              }).DeleteOldestWhileBelow(Folder("v"), ".avi", 1),
              2);
    EXPECT_TRUE(Exists("v/old.avi"));
    EXPECT_FALSE(Exists("v/mid.avi"));
    EXPECT_FALSE(Exists("v/new.avi"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("Failed to delete the file " + stuck), std::string::npos) << log[0];

    log.clear();
    // Only the stuck file is left, 9 days old and past the limit: it is tried again, fails, is not
    // counted and gives one new log line.
    EXPECT_EQ(Retainer().DeleteFilesOlderThan(Folder("v"), ".avi", 1), 0);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(Retention, FindOldestFileKeepsStrictlyEarliestBeforeNow) {
    std::string path;
    int64_t time = 0;
    EXPECT_FALSE(Retainer().FindOldestFile(Folder("s"), ".jpg", {}, path, time));
    Make("s/future.jpg", -kDay);
    Make("s/now.jpg", 0);
    // A file dated now or later does not count as oldest, so these two alone give no result.
    EXPECT_FALSE(Retainer().FindOldestFile(Folder("s"), ".jpg", {}, path, time)) << path;
    const std::string old = Make("s/old.jpg", 2 * kDay);
    const std::string older = Make("s/older.jpg", 3 * kDay);
    ASSERT_TRUE(Retainer().FindOldestFile(Folder("s"), ".jpg", {}, path, time));
    EXPECT_EQ(path, older);
    EXPECT_EQ(time, kNow - 3 * kDay);
    // The fourth argument lists paths to pass over: with the oldest excluded, the next oldest
    // comes back.
    ASSERT_TRUE(Retainer().FindOldestFile(Folder("s"), ".jpg", {older}, path, time));
    EXPECT_EQ(path, old);
}
}  // namespace
