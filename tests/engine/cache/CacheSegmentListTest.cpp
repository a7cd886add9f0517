/*
 * Fills a list of one-second cache segments, each backed by a small file, and checks which entries
 * and files remain after pruning, clearing or recording a name again. It also checks which files a
 * window before a given time picks out. The second in a file's name and the steady time at which
 * the segment began are set separately, so the cases can let the wall clock jump while the steady
 * clock runs on. The fixture's folder and list are shared by the cases of a test, which empty both
 * before they fill them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/cache/CacheSegmentList.h"
#include "tests/kit/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The steady time of second `s` of a run: the tests begin segment s at T(s).
SteadyTime T(int64_t s) {
    // The offset keeps times such as T(100) - 3 s well above zero; the tests rely on differences
    // between these times.
    return SteadyTime(std::chrono::seconds(1000 + s));
}

class CacheSegmentListTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = temp.Path();
        fs::create_directories(dir);
    }

    // Segments for the seconds first..last, each a file on disk, begun at T(second).
    void Fill(int64_t first, int64_t last) {
        for (int64_t s = first; s <= last; ++s) Add(s, T(s));
    }
    // The file is written before the entry is appended, so the list and the folder agree from the
    // start. The name is the second followed by C.avi, for example 103C.avi.
    void Add(int64_t second, SteadyTime begun) {
        const std::string path = (dir / (std::to_string(second) + "C.avi")).string();
        std::ofstream(path) << second;
        list.Append(path, second, begun);
    }
    // stoll stops at the first character that is no digit, so the stem 103C gives 103. The order
    // is the list's own, which the window cases check too.
    std::vector<int64_t> SecondsIn(const CachedWindow& window) const {
        std::vector<int64_t> out;
        for (const std::string& path : list.FilesIn(window))
            out.push_back(std::stoll(fs::path(path).stem().string()));
        return out;
    }
    std::vector<int64_t> Seconds() const {
        std::vector<int64_t> out;
        for (const CacheSegment& seg : list.Segments()) out.push_back(seg.second);
        return out;
    }
    std::vector<int64_t> SecondsOnDisk() const {
        std::vector<int64_t> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(std::stoll(e.path().stem().string()));
        // A directory iterator gives names in no set order, so they are sorted before the
        // comparison.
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
        std::vector<CachedWindow> pending;
        std::vector<int64_t> kept;
    };
    // A pending window keeps the segments from its start up to, but not including, its end: T(101)
    // to T(104) holds 101, 102 and 103. With keep = 2 the newest, 108 and 109, stay as well, while
    // 104 to 107 go.
    const std::vector<Case> cases = {
        {"newest only", 4, {}, {106, 107, 108, 109}},
        {"fewer than kept", 20, {}, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109}},
        {"a clip that started at 104 with N = 3", 2, {{T(101), T(104)}}, {101, 102, 103, 108, 109}},
        {"two clips", 1, {{T(100), T(101)}, {T(104), T(106)}}, {100, 104, 105, 109}},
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
    // The count is of entries dropped, 5 - 2 = 3, and includes the one whose file was already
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
    // No file is written here: the one left by Fill stands for the new recording. Append has to
    // drop the old entry for second 1 without deleting that file.
    list.Append(again, 4, T(4));
    EXPECT_EQ(Seconds(), (std::vector<int64_t>{2, 3, 4}));
    list.Prune(1);
    EXPECT_TRUE(fs::exists(again));
    EXPECT_EQ(Seconds(), std::vector<int64_t>{4});
}

// The window of a recording holds the segments that cover the N seconds before the one being
// recorded, by the clock that does not step, whatever seconds their names were made from.
TEST_F(CacheSegmentListTest, AWindowTakesTheNSecondsBeforeTheCurrentSegment) {
    using std::chrono::milliseconds;
    struct Case {
        const char* name;
        std::vector<std::pair<int64_t, SteadyTime>> segments;  // name second, begun
        SteadyTime current;
        int n;
        std::vector<int64_t> window;
    };
    // Window starts are counted back from the current time. With a lost second, T(105) - 3 s is
    // T(102), when no segment began, so 101 is taken to cover it. With late rotations the start is
    // 100.9 s, within the segment begun at T(100), which ran until 101.9 s. After a long stop, 101
    // is not stretched over the gap up to 200.
    const std::vector<Case> cases = {
        {"ten seconds, N = 3", {}, T(110), 3, {107, 108, 109}},
        {"fewer cached than N", {}, T(102), 5, {100, 101}},
        {"none begun before", {}, T(100), 3, {}},
        {"a lost second",
         {{100, T(100)}, {101, T(101)}, {103, T(103)}, {104, T(104)}},
         T(105),
         3,
         {101, 103, 104}},
        {"late rotations",
         {{100, T(100)}, {101, T(101) + milliseconds(900)}, {102, T(102) + milliseconds(200)}},
         T(103) + milliseconds(900),
         3,
         {100, 101, 102}},
        {"a cache stopped a while", {{100, T(100)}, {101, T(101)}, {200, T(200)}}, T(201), 3, {200}},
        {"the wall clock set back a minute",
         {{160, T(100)}, {161, T(101)}, {162, T(102)}, {103, T(103)}, {104, T(104)}, {105, T(105)}},
         T(105),
         5,
         {160, 161, 162, 103, 104}},
        {"the wall clock set back a minute, cutting a second in two",
         {{100, T(100)}, {101, T(101)}, {102, T(102)}, {42, T(102) + milliseconds(300)}, {43, T(103)}},
         T(104),
         3,
         {101, 102, 42, 43}},
        {"a short segment at the window's start",
         {{100, T(100)}, {101, T(101)}, {41, T(101) + milliseconds(300)}, {42, T(102)}, {43, T(103)}},
         T(104),
         3,
         {41, 42, 43}},
        {"the wall clock set forward a day",
         {{100, T(100)}, {101, T(101)}, {86502, T(102)}, {86503, T(103)}},
         T(103),
         3,
         {100, 101, 86502}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
        list.Clear();
        // A case without segments of its own uses 100 to 110, which also puts segments at or after
        // the current time into the list; these must stay out of the window.
        if (c.segments.empty()) Fill(100, 110);
        for (const auto& [second, begun] : c.segments) Add(second, begun);
        const CachedWindow window = list.WindowBefore(c.current, c.n);
        EXPECT_EQ(SecondsIn(window), c.window);
        EXPECT_LE(window.to, c.current);
    }
}

}  // namespace
