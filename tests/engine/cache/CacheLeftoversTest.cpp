// What an exit cut short left of the pre-alarm cache goes at the next start; recordings stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>

#include "engine/cache/AviMergeThread.h"
#include "engine/cache/CacheLeftovers.h"
#include "engine/cache/ClipMerge.h"
#include "engine/cache/MergeNote.h"
#include "peers/FfProbe.h"
#include "platform/media/AviReader.h"
#include "platform/media/AviWriter.h"
#include "platform/media/RiffBytes.h"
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

    // A recording of `frames` raw frames whose first byte is `tag`; `cut`: as a kill leaves it,
    // without its index, `cutBytes` less than was written.
    static void Record(const fs::path& file, int frames, uint8_t tag, bool cut = false, int cutBytes = 0) {
        AviStreamFormat f;
        f.width = 16;
        f.height = 8;
        f.fps = 10;
        f.uncompressed = true;
        f.strf.assign(40, 0);
        PutLE32(&f.strf[0], 40);
        PutLE32(&f.strf[4], 16);
        PutLE32(&f.strf[8], 8);
        PutLE16(&f.strf[12], 1);
        PutLE16(&f.strf[14], 24);
        AviWriter writer;
        ASSERT_TRUE(writer.Open(file.string(), f));
        for (int i = 0; i < frames; ++i) {
            std::vector<uint8_t> frame(16 * 8 * 3, uint8_t(i));
            frame[0] = tag;
            ASSERT_EQ(writer.WriteFrame(frame.data(), frame.size(), true), AviWriter::Result::Ok);
        }
        if (!cut) {
            ASSERT_TRUE(writer.Close());
            return;
        }
        writer.Abandon();
        fs::resize_file(file, fs::file_size(file) - cutBytes);
    }
    // The first byte of each frame, in file order; empty when the file cannot be read.
    static std::string Tags(const fs::path& file) {
        AviReader reader;
        std::string tags;
        if (!reader.Open(file.string())) return tags;
        std::vector<uint8_t> data;
        for (const AviChunk& chunk : reader.Chunks())
            if (reader.ReadChunk(chunk, data) && !data.empty()) tags += char(data[0]);
        return tags;
    }
    static std::string Packets(const fs::path& file) {
        const auto probe =
            peers::ProbeEntries(file.string(), "-count_packets -show_entries stream=nb_read_packets");
        return probe.count("nb_read_packets") ? probe.at("nb_read_packets")
               : probe.count("error")         ? probe.at("error")
                                              : "";
    }
    std::string Segment(int second) const {
        return (cache / ("1-20240305-0708" + std::to_string(second) + "C.avi")).string();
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

// An exit that could not wait, a kill or a power cut stopped a merge: the next start does it from
// its note, the clip and a segment the kill caught finished first.
TEST_F(CacheLeftoversTest, AMergeCutShortIsDoneAtTheNextStart) {
    const fs::path clip = videos / "1-20240305-070815M.avi";
    Record(clip, 27, 'c', true, 100);  // the kill caught it mid-frame: 26 whole frames
    Record(Segment(12), 10, 'a');
    Record(Segment(13), 10, 'b');
    Record(Segment(14), 7, 'd', true);                 // ... and the newest segment as it was being finished
    Record(cache / "1-20240305-070816C.avi", 4, 'x');  // a later second, no merge's
    ASSERT_TRUE(
        WriteMergeNote(MergeNotePath(clip.string(), cache.string()),
                       {.clipFile = clip.string(), .segmentFiles = {Segment(12), Segment(13), Segment(14)}}));
    Write(MergedTempPath(clip.string()), 3000);  // what the merge had written
    Write(MergeIndexPath(clip.string(), cache.string()), 160);

    std::vector<std::string> lines;
    const CacheLeftovers left = RemoveCacheLeftovers(cache.string(), videos.string(),
                                                     [&](const std::string& l) { lines.push_back(l); });
    ASSERT_EQ(left.cutMerges.size(), 1u);
    EXPECT_EQ(left.cutMerges[0].clip, clip.string());
    EXPECT_EQ(left.cutMerges[0].outcome, MergeOutcome::Merged);
    ASSERT_EQ(left.repairs.size(), 2u);
    EXPECT_EQ(left.repairs[0].path, Segment(14));
    EXPECT_EQ(left.repairs[0].frames, 7u);
    EXPECT_EQ(left.repairs[1].path, clip.string());
    EXPECT_EQ(left.repairs[1].frames, 26u);
    EXPECT_EQ(Tags(clip),
              std::string(10, 'a') + std::string(10, 'b') + std::string(7, 'd') + std::string(26, 'c'));
    EXPECT_EQ(Packets(clip), "53");
    EXPECT_EQ(left.segments, 1) << "the later second goes as before";
    EXPECT_TRUE(Names(cache).empty());
    EXPECT_EQ(Names(videos), std::vector<std::string>{clip.filename().string()});
}

// Its clip is gone (deleted by hand, or damaged past use): the cached seconds are kept as one
// playable file of their own, named after the oldest.
TEST_F(CacheLeftoversTest, TheSecondsOfAMergeWhoseClipIsGoneAreKeptAsAFile) {
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged clip" : "no clip");
        const fs::path clip = videos / "1-20240305-070815M.avi";
        if (damaged) Write(clip, 2000);
        Record(Segment(12), 10, 'a');
        Record(Segment(13), 6, 'b', true, 10);
        ASSERT_TRUE(WriteMergeNote(MergeNotePath(clip.string(), cache.string()),
                                   {.clipFile = clip.string(), .segmentFiles = {Segment(12), Segment(13)}}));
        const CacheLeftovers left = RemoveCacheLeftovers(cache.string(), videos.string());
        ASSERT_EQ(left.cutMerges.size(), 1u);
        EXPECT_EQ(left.cutMerges[0].outcome, MergeOutcome::Failed);
        const fs::path kept = videos / "1-20240305-070812C.avi";
        EXPECT_EQ(left.cutMerges[0].kept, kept.string());
        EXPECT_EQ(Tags(kept), std::string(10, 'a') + std::string(5, 'b'));
        EXPECT_EQ(Packets(kept), "15");
        EXPECT_TRUE(Names(cache).empty());
        if (damaged) {
            EXPECT_EQ(fs::file_size(clip), 2000u) << "a damaged clip is left as it is";
        }
        fs::remove_all(videos);
        fs::create_directories(videos);
    }
}

// The merge thread keeps its note only when stopped: a merge that ended leaves nothing to redo,
// one the exit stopped is done by the next start.
TEST_F(CacheLeftoversTest, AMergeStoppedByTheExitIsDoneByTheNextStart) {
    const fs::path clip = videos / "1-20240305-070815M.avi";
    Record(clip, 5, 'c');
    Record(Segment(14), 3, 'a');
    const std::string note = MergeNotePath(clip.string(), cache.string());
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "ended");
        std::promise<void> clipDone;
        std::shared_future<void> done = clipDone.get_future().share();
        CAviMergeThread::Params params;
        params.slot = 0;
        params.purpose = "motion";
        params.job.clipFile = clip.string();
        params.job.segmentFiles = {Segment(14)};
        params.job.indexFile = MergeIndexPath(clip.string(), cache.string());
        params.job.clipFinished = [done] {
            done.wait();
            return 0;
        };
        params.noteFile = note;
        CAviMergeThread merge(params, {}, {});
        ASSERT_TRUE(merge.Start());
        if (stop) merge.RequestStop();
        clipDone.set_value();
        ASSERT_TRUE(merge.WaitFinished(std::chrono::seconds(30)));
        merge.Join();
        EXPECT_EQ(merge.Outcome(), stop ? MergeOutcome::Stopped : MergeOutcome::Merged);
        EXPECT_EQ(fs::exists(note), stop);
        if (!stop) {
            EXPECT_EQ(Tags(clip), "aaaccccc");
            fs::remove(clip);
            Record(clip, 5, 'c');
        }
    }
    EXPECT_EQ(Tags(clip), "ccccc") << "a stopped merge leaves the clip as recorded";
    const CacheLeftovers left = RemoveCacheLeftovers(cache.string(), videos.string());
    ASSERT_EQ(left.cutMerges.size(), 1u);
    EXPECT_EQ(left.cutMerges[0].outcome, MergeOutcome::Merged);
    EXPECT_EQ(Tags(clip), "aaaccccc");
    EXPECT_TRUE(Names(cache).empty());
}

// A note whose segments are all gone, or that cannot be read, leaves the clip as it is.
TEST_F(CacheLeftoversTest, ANoteWithNothingLeftLeavesTheClip) {
    const fs::path clip = videos / "1-20240305-070815M.avi";
    Record(clip, 5, 'c');
    ASSERT_TRUE(WriteMergeNote(MergeNotePath(clip.string(), cache.string()),
                               {.clipFile = clip.string(), .segmentFiles = {Segment(14)}}));
    Write(cache / "2-20240305-070815MH.job", 0);
    const CacheLeftovers left = RemoveCacheLeftovers(cache.string(), videos.string());
    ASSERT_EQ(left.cutMerges.size(), 1u);
    EXPECT_EQ(left.cutMerges[0].outcome, MergeOutcome::NothingCached);
    EXPECT_EQ(Tags(clip), "ccccc");
    EXPECT_TRUE(Names(cache).empty());
}

TEST_F(CacheLeftoversTest, MissingFoldersAreNoFault) {
    const CacheLeftovers removed =
        RemoveCacheLeftovers((temp.Path() / "none").string(), (temp.Path() / "nor").string());
    EXPECT_EQ(removed.segments, 0);
    EXPECT_TRUE(removed.merged.empty());
}

}  // namespace
