/*
 * Checks that the list of cached one-second segments and the files behind it stay in step. The
 * fixture writes one small file per second and appends it to the list, then the tests compare the
 * seconds still listed with those still on disk. Pruning and clearing both delete files, so a
 * wrong choice shows up in the folder as well as in the list.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/cache/CacheSegmentList.h"
#include "tests/kit/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class CacheSegmentListTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = temp.Path();
        fs::create_directories(dir);
    }

    // Segments for the seconds first..last, each a file on disk.
    void Fill(int64_t first, int64_t last) {
        for (int64_t s = first; s <= last; ++s) {
            const std::string path = (dir / (std::to_string(s) + "C.avi")).string();
            std::ofstream(path) << s;
            list.Append(path, s);
        }
    }
    std::vector<int64_t> Seconds() const {
        std::vector<int64_t> out;
        for (const CacheSegment& seg : list.Segments()) out.push_back(seg.second);
        return out;
    }
    std::vector<int64_t> SecondsOnDisk() const {
        std::vector<int64_t> out;
        // The stem is like "104C"; stoll stops at the letter and yields 104. Directory order is
        // unspecified, hence the sort below.
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(std::stoll(e.path().stem().string()));
        std::sort(out.begin(), out.end());
        return out;
    }

    TempFolder temp{"kv-cachelist"};
    fs::path dir;
    CCacheSegmentList list;
};

TEST_F(CacheSegmentListTest, PruningKeepsTheNewestAndWhatPendingMergesNeed) {
    struct Case {
        const char* name;
        int keep;
        std::vector<CachedSecondRange> pending;
        std::vector<int64_t> kept;
    };
    // Ranges include both ends and add to the newest ones kept. From 100..109, keeping 2 leaves
    // 108 and 109, and the pending range 101..103 saves three more, while 104..107 go.
    const std::vector<Case> cases = {
        {"newest only", 4, {}, {106, 107, 108, 109}},
        {"fewer than kept", 20, {}, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109}},
        {"a clip that started at 104 with N = 3", 2, {{101, 103}}, {101, 102, 103, 108, 109}},
        {"two clips", 1, {{100, 100}, {104, 105}}, {100, 104, 105, 109}},
        {"nothing kept", 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
        list.Clear();
        Fill(100, 109);
        list.Prune(c.keep, c.pending);
        EXPECT_EQ(Seconds(), c.kept);
        EXPECT_EQ(SecondsOnDisk(), c.kept);
    }
}

TEST_F(CacheSegmentListTest, FilesAlreadyGoneAreForgottenWithoutFault) {
    Fill(1, 5);
    fs::remove(list.Segments()[0].path);
    // The count is of entries dropped, 1, 2 and 3, although the file of the first had already
    // gone.
    EXPECT_EQ(list.Prune(2), 3);
    EXPECT_EQ(Seconds(), (std::vector<int64_t>{4, 5}));
    fs::remove(list.Segments()[1].path);
    list.Clear();
    EXPECT_TRUE(list.Empty());
    EXPECT_TRUE(fs::is_empty(dir));
}

// When the local time goes back a name comes again: its file is the new segment, which the old
// entry must not take with it.
TEST_F(CacheSegmentListTest, ANameRecordedAgainIsKeptAsTheNewest) {
    Fill(1, 3);
    const std::string again = list.Segments()[0].path;
    list.Append(again, 4);
    // Appending a listed path drops its old entry, second 1. Had that stayed, the prune below
    // would delete the file it shares with second 4.
    EXPECT_EQ(Seconds(), (std::vector<int64_t>{2, 3, 4}));
    list.Prune(1);
    EXPECT_TRUE(fs::exists(again));
    EXPECT_EQ(Seconds(), std::vector<int64_t>{4});
}

}  // namespace
