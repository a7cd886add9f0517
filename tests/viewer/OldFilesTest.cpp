/*
 * Creates files with chosen write times in a temporary folder and checks which ones the two
 * deleting functions remove. The current time is passed in as a constant, so ages do not depend on
 * the clock.
 */
#include <sys/time.h>

#include "tests/viewer/ViewerTestDir.h"
#include "viewer/OldFiles.h"

namespace fs = std::filesystem;

namespace {
constexpr int64_t kNow = 1'800'000'000;
constexpr int64_t kDay = 86400;

class OldFilesTest : public ViewerTestDir {
protected:
    void Make(const std::string& name, int64_t written) {
        const fs::path p = Dir() / name;
        WriteBytes(p, {1});
        // Sets access and modification time alike, after writing, since a write would renew the
        // modification time.
        timeval times[2] = {{static_cast<time_t>(written), 0}, {static_cast<time_t>(written), 0}};
        ::utimes(p.c_str(), times);
    }
    bool Has(const std::string& name) const { return fs::exists(Dir() / name); }
};

TEST_F(OldFilesTest, AgeInWholeDaysDecides) {
    // Exactly five days is old enough; one second less makes four whole days, and the file stays.
    Make("old.avi", kNow - 5 * kDay);
    Make("almost.avi", kNow - 5 * kDay + 1);
    Make("older.AVI", kNow - 9 * kDay);  // extensions in any case
    Make(".hidden.avi", kNow - 9 * kDay);
    Make("other.jpg", kNow - 9 * kDay);
    EXPECT_EQ(kelview::DeleteOldFiles(Dir().string(), ".avi", 5, kNow), 2);
    EXPECT_FALSE(Has("old.avi"));
    EXPECT_FALSE(Has("older.AVI"));
    EXPECT_TRUE(Has("almost.avi"));
    EXPECT_TRUE(Has(".hidden.avi"));
    EXPECT_TRUE(Has("other.jpg"));
    EXPECT_EQ(kelview::DeleteOldFiles((Dir() / "missing").string(), ".avi", 5, kNow), 0);
}

TEST_F(OldFilesTest, AnAgeOfZeroOrLessDeletesNothing) {
    Make("today.avi", kNow);
    Make("old.avi", kNow - 9 * kDay);
    // Measured by age alone, a limit of 0 would take even today's file.
    for (int days : {0, -3})
        EXPECT_EQ(kelview::DeleteOldFiles(Dir().string(), ".avi", days, kNow), 0) << days;
    EXPECT_TRUE(Has("today.avi"));
    EXPECT_TRUE(Has("old.avi"));
}

TEST_F(OldFilesTest, OnlyTheOldestGoes) {
    Make("b.jpg", kNow - 2 * kDay);
    Make("a.jpg", kNow - 3 * kDay);
    Make(".c.jpg", kNow - 9 * kDay);
    Make("future.jpg", kNow + kDay);
    // The hidden file is older still but is passed over, so a.jpg goes first and b.jpg with the
    // next call.
    EXPECT_TRUE(kelview::DeleteOldestFile(Dir().string(), ".jpg", kNow));
    EXPECT_FALSE(Has("a.jpg"));
    EXPECT_TRUE(Has("b.jpg"));
    EXPECT_TRUE(Has(".c.jpg"));
    EXPECT_TRUE(kelview::DeleteOldestFile(Dir().string(), ".jpg", kNow));
    EXPECT_FALSE(kelview::DeleteOldestFile(Dir().string(), ".jpg", kNow));  // only a newer file is left
    EXPECT_TRUE(Has("future.jpg"));
}
}  // namespace
