// What an exit cut short left of the pre-alarm cache goes at the next start; recordings stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/cache/CacheLeftovers.h"
#include "engine/cache/ClipMerge.h"
#include "tests/kit/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class CacheLeftoversTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(cache);
        fs::create_directories(videos);
    }
    static void Write(const fs::path& file, size_t bytes) {
        std::ofstream out(file, std::ios::binary);
        out << std::string(bytes, 'x');
    }
    static std::vector<std::string> Names(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder temp{"kv-leftovers"};
    fs::path cache = temp.Path() / "Cache";
    fs::path videos = temp.Path() / "video_output";
};

// A watchdog's cut left a merge half-written (its headerless merged file beside the clip, its
// scratch index in the cache folder) and the segments: all go, the clips and what is not the
// cache's stay.
TEST_F(CacheLeftoversTest, SegmentsAndACutMergesFilesGoAndTheClipsStay) {
    const fs::path clip = videos / "1-20240305-070809M.avi";
    Write(clip, 5000);
    Write(MergedTempPath(clip.string()), 3000);
    Write(MergeIndexPath(clip.string(), cache.string()), 0);
    Write(videos / "2-20240305-070900.avi", 100);  // a clip whose merge ended in order
    Write(videos / "notes.txt", 10);
    for (int s = 0; s < 3; ++s) Write(cache / ("1-20240305-07080" + std::to_string(s) + "C.avi"), 1000);
    Write(cache / "2-20240305-070859C.AVI", 500);
    Write(cache / "readme.txt", 10);

    const CacheLeftovers removed = RemoveCacheLeftovers(cache.string(), videos.string());
    EXPECT_EQ(removed.segments, 4);
    EXPECT_EQ(removed.segmentBytes, 3500u);
    EXPECT_EQ(removed.merged, std::vector<std::string>{MergedTempPath(clip.string())});
    EXPECT_EQ(Names(cache), std::vector<std::string>{"readme.txt"});
    EXPECT_EQ(Names(videos),
              (std::vector<std::string>{"1-20240305-070809M.avi", "2-20240305-070900.avi", "notes.txt"}));
    EXPECT_EQ(fs::file_size(clip), 5000u) << "the clip stays as recorded";
}

// A merge cut after its rename, or before it made its merged file, left its index alone.
TEST_F(CacheLeftoversTest, AnIndexAloneGoesAndNothingElse) {
    const fs::path clip = videos / "3-20240305-070809P.avi";
    Write(clip, 700);
    Write(MergeIndexPath(clip.string(), cache.string()), 32);
    const CacheLeftovers removed = RemoveCacheLeftovers(cache.string(), videos.string());
    EXPECT_EQ(removed.segments, 0);
    EXPECT_TRUE(removed.merged.empty());
    EXPECT_TRUE(Names(cache).empty());
    EXPECT_EQ(Names(videos), std::vector<std::string>{"3-20240305-070809P.avi"});
}

TEST_F(CacheLeftoversTest, MissingFoldersAreNoFault) {
    const CacheLeftovers removed =
        RemoveCacheLeftovers((temp.Path() / "none").string(), (temp.Path() / "nor").string());
    EXPECT_EQ(removed.segments, 0);
    EXPECT_TRUE(removed.merged.empty());
}

}  // namespace
