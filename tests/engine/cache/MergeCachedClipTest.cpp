/*
 * Writes small AVI files as cached segments and a clip, merges them, and reads the clip back to
 * see which frames it holds and in what order. Most checks go through MergeCachedClip by way of
 * the fixture's Job and Merge; the last runs the merge on its thread and checks the report. A
 * successful merge replaces the clip in place, so loops write their pieces anew for each case, and
 * log lines gather in one shared vector that has to be cleared between cases. Where a merge does
 * not happen, the clip must be the same byte for byte.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <stop_token>

#include "engine/cache/AviMergeThread.h"
#include "engine/cache/ClipMerge.h"
#include "peers/FfProbe.h"
#include "platform/media/AviReader.h"
#include "platform/media/AviVideoFile.h"
#include "platform/media/AviWriter.h"
#include "platform/media/CompressorTable.h"
#include "platform/media/FourCC.h"
#include "platform/media/RiffBytes.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/ScriptedDisk.h"
#include "tests/kit/TempFolder.h"

namespace fs = std::filesystem;

namespace {

void WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
    // Opening truncates a file that is there, so this also serves to put back a damaged copy of a
    // piece or to make an empty file.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// The stream of a test piece.
struct Format {
    int width = 160, height = 120, fps = 10;
    uint32_t handler = MakeFourCC("MJPG");
    // The length of the stream format block. It sets where the headers end, and a long one moves
    // the movie list further into the file.
    size_t strfSize = 40;
};

// Segment files named by second, the way the recorder names them, and a clip, written with the
// recorder's AVI layout. Every frame's bytes say which piece and frame they are.
class MergeTest : public ::testing::Test {
protected:
    // Stands for the clip's first second in the segment names: the cached seconds are those just
    // below it, 999 being the newest.
    static constexpr int64_t kClipStart = 1000;

    void SetUp() override {
        dir = temp.Path();
        fs::create_directories(dir / "video");
        fs::create_directories(dir / "Cache");
        clip = (dir / "video" / "1-20240305-070809M.avi").string();
    }

    std::string Segment(int64_t second) const {
        return (dir / "Cache" / ("1-" + std::to_string(second) + "C.avi")).string();
    }

    // A file of `frames` frames whose bytes start with `tag` and the frame number.
    static void WritePiece(const std::string& path, int frames, uint8_t tag, const Format& f = {}) {
        AviStreamFormat format;
        format.handler = f.handler;
        format.width = f.width;
        format.height = f.height;
        format.fps = f.fps;
        format.strf.assign(f.strfSize, 0);
        // The block's own size field says 40 even when strfSize is larger; the bytes beyond that
        // are zero.
        PutLE32(format.strf.data(), 40);
        AviWriter writer;
        ASSERT_TRUE(writer.Open(path, format));
        for (int i = 0; i < frames; ++i) {
            // Lengths run 50, 57, 64 and so on. RIFF pads an odd chunk to an even length without
            // counting the pad byte in its size, so both kinds test the offsets of the frames that
            // follow.
            std::vector<uint8_t> data(50 + 7 * i, tag);  // odd and even lengths
            data[1] = static_cast<uint8_t>(i);
            ASSERT_EQ(writer.WriteFrame(data.data(), data.size(), true), AviWriter::Result::Ok);
        }
        ASSERT_TRUE(writer.Close());
    }

    ClipMergeJob Job(int n) const {
        ClipMergeJob job;
        job.clipFile = clip;
        // Oldest first, which is the order the frames take in the merged file. Job(3) names 997,
        // 998 and 999, whether or not those files exist.
        for (int64_t s = kClipStart - n; s < kClipStart; ++s) job.segmentFiles.push_back(Segment(s));
        job.indexFile = MergeIndexPath(clip, (dir / "Cache").string());
        return job;
    }

    MergeOutcome Merge(const ClipMergeJob& job) {
        // The empty stop token can never ask for a stop, so a test of stopping has to call
        // MergeCachedClip itself.
        return MergeCachedClip(job, {}, [this](const std::string& line) { logged.push_back(line); });
    }

    // The tags of the merged file's frames in order, read through its index.
    std::vector<uint8_t> FrameTags(const std::string& path) {
        AviReader reader;
        std::string error;
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(reader.Open(path, &error)) << error;
        std::vector<uint8_t> tags, data;
        for (const AviIndexEntry& e : reader.Index()) {
            // Offsets are absolute: the chunk header sits at the entry's offset.
            const AviChunk chunk{e.id, e.offset, e.size};
            EXPECT_TRUE(reader.ReadChunk(chunk, data));
            // The chunk header is also looked up in the raw bytes, so that the index is checked
            // against the file itself and not just against the reader's view of it.
            const auto bytes = ReadBytes(path);
            EXPECT_EQ(GetLE32(&bytes[e.offset]), e.id);
            EXPECT_EQ(GetLE32(&bytes[e.offset + 4]), e.size);
            // An empty chunk gives 0, a tag no piece here is written with, so it shows up as a
            // mismatch.
            tags.push_back(data.empty() ? 0 : data[0]);
        }
        return tags;
    }

    // Expected after a merge that succeeded, failed, was stopped or had nothing to do: neither the
    // merged temporary file nor the scratch index may remain.
    bool ScratchFilesGone() const {
        return !fs::exists(MergedTempPath(clip)) &&
               !fs::exists(MergeIndexPath(clip, (dir / "Cache").string()));
    }

    TempFolder temp{"kv-merge"};
    fs::path dir;
    std::string clip;
    std::vector<std::string> logged;
};

TEST_F(MergeTest, CachedSecondsGoInFrontOfTheClipInOneFileOfTheFixedLayout) {
    // Tags start at 1 for the oldest second, 990, and reach 10 for 999, so the tag sequence shows
    // the order directly.
    for (int k = 0; k < 10; ++k) WritePiece(Segment(kClipStart - 10 + k), 3, static_cast<uint8_t>(k + 1));
    WritePiece(clip, 5, 0xC0);

    ASSERT_EQ(Merge(Job(10)), MergeOutcome::Merged);
    EXPECT_TRUE(ScratchFilesGone());
    EXPECT_TRUE(logged.empty());

    std::vector<uint8_t> expected;
    for (int k = 0; k < 10; ++k) expected.insert(expected.end(), 3, static_cast<uint8_t>(k + 1));
    expected.insert(expected.end(), 5, 0xC0);
    EXPECT_EQ(FrameTags(clip), expected);

    const auto b = ReadBytes(clip);
    // The strf chunk begins at 164 and takes 8 bytes of header and 40 of data, so the headers end
    // at 212. A JUNK chunk of 4076 - 212 = 3864 bytes, after its own 8-byte header, fills the file
    // up to 4084, where the movie list starts.
    const uint32_t headersEnd = 164 + 48;
    struct Field {
        size_t at;
        uint32_t value;
    };
    // The frame count, 10 * 3 + 5 = 35, must stand in both the main header (48) and the stream
    // header (140). At 10 frames a second a frame lasts 100000 microseconds. List sizes count from
    // just after their size field, hence 212 - 20 and 212 - 96.
    for (const Field& f : std::initializer_list<Field>{{4, uint32_t(b.size() - 8)},
                                                       {16, headersEnd - 20},
                                                       {32, 100000},
                                                       {40, 1},
                                                       {44, AviWriter::kMainFlagHasIndex},
                                                       {48, 35},
                                                       {56, 1},
                                                       {64, 160},
                                                       {68, 120},
                                                       {92, headersEnd - 96},
                                                       {112, MakeFourCC("MJPG")},
                                                       {128, 1},
                                                       {132, 10},
                                                       {140, 35},
                                                       {144, 0},
                                                       {148, 10000},
                                                       {headersEnd, MakeFourCC("JUNK")},
                                                       {headersEnd + 4, 4076 - headersEnd},
                                                       {4084, MakeFourCC("LIST")},
                                                       {4092, MakeFourCC("movi")},
                                                       {4096, MakeFourCC("00dc")}})
        EXPECT_EQ(GetLE32(&b[f.at]), f.value) << "at " << f.at;
    // The list's size counts from 4092, so the index chunk begins at 4092 + moviSize. It has 16
    // bytes for each frame, 560 in all.
    const uint32_t moviSize = GetLE32(&b[4088]);
    EXPECT_EQ(GetLE32(&b[4088 + 4 + moviSize]), MakeFourCC("idx1"));
    EXPECT_EQ(GetLE32(&b[4088 + 8 + moviSize]), 35u * 16);
}

TEST_F(MergeTest, MergeStartsAtTheOldestSegmentThere) {
    // Only 995 to 999 are written, while Job(10) names 990 to 999; the missing ones add no frames
    // and do not fail the merge.
    for (int k = 5; k < 10; ++k) WritePiece(Segment(kClipStart - 10 + k), 2, static_cast<uint8_t>(k + 1));
    WritePiece(clip, 1, 0xC0);

    ASSERT_EQ(Merge(Job(10)), MergeOutcome::Merged);
    EXPECT_EQ(FrameTags(clip), (std::vector<uint8_t>{6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 0xC0}));
}

TEST_F(MergeTest, WithoutCachedSecondsTheClipStaysAsRecorded) {
    WritePiece(clip, 4, 0xC0);
    // Comparing whole files shows that the clip was not rewritten, which a look at its frames
    // alone would miss.
    const auto before = ReadBytes(clip);

    EXPECT_EQ(Merge(Job(10)), MergeOutcome::NothingCached);
    EXPECT_EQ(ReadBytes(clip), before);
    EXPECT_TRUE(ScratchFilesGone());
    // The log tells that no second went in front, rather than staying silent.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "No cached video was found for the file " + clip + "; it stays as recorded.");
}

// A segment that cannot serve is left out with a log line; the others and the clip still merge.
TEST_F(MergeTest, BadSegmentsAreLeftOutAndLogged) {
    Format otherSize;
    otherSize.width = 320;
    Format otherCodec;
    otherCodec.handler = MakeFourCC("MSVC");
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> write;
    };
    const std::vector<Case> cases = {
        {"other picture size", [&](const std::string& p) { WritePiece(p, 2, 9, otherSize); }},
        {"other codec", [&](const std::string& p) { WritePiece(p, 2, 9, otherCodec); }},
        {"cut short",
         [&](const std::string& p) {
             WritePiece(p, 2, 9);
             // The first frame's chunk takes 4096 to 4154 and the second would need 8 + 57 bytes
             // more, up to 4219. Cutting at 4200 thus ends the file inside the second frame and
             // removes the index.
             fs::resize_file(p, 4200);
         }},
        {"not an AVI file", [&](const std::string& p) { WriteBytes(p, std::vector<uint8_t>(5000, 0x41)); }},
        {"empty file", [&](const std::string& p) { WriteBytes(p, {}); }},
        {"chunk size past the end",
         [&](const std::string& p) {
             WritePiece(p, 2, 9);
             auto bytes = ReadBytes(p);
             // 4100 is the size field of the first frame's chunk, whose id is at 4096.
             PutLE32(&bytes[4100], 0x7FFFFFF0);
             WriteBytes(p, bytes);
         }},
        {"index disagrees with the frames",
         [&](const std::string& p) {
             WritePiece(p, 2, 9);
             auto bytes = ReadBytes(p);
             // The entry says 3 while the frame's chunk says 57, so the index and the movie list
             // contradict each other.
             PutLE32(&bytes[bytes.size() - 4], 3);  // the last entry's size
             WriteBytes(p, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left its segments and a merged clip behind; without a fresh start
        // their frames and log lines would count in this one.
        fs::remove_all(dir / "Cache");
        fs::create_directories(dir / "Cache");
        logged.clear();
        // Usable pieces stand on both sides of the bad one, so tags 1 and 3 show that the merge
        // went on past it. A 9 among the tags would mean that a bad piece got in.
        WritePiece(Segment(kClipStart - 3), 1, 1);
        c.write(Segment(kClipStart - 2));
        WritePiece(Segment(kClipStart - 1), 1, 3);
        WritePiece(clip, 2, 0xC0);

        ASSERT_EQ(Merge(Job(3)), MergeOutcome::Merged);
        EXPECT_EQ(FrameTags(clip), (std::vector<uint8_t>{1, 3, 0xC0, 0xC0}));
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find("The cached video file " + Segment(kClipStart - 2) +
                                 " is left out of the merge: "),
                  std::string::npos)
            << logged[0];
        EXPECT_TRUE(ScratchFilesGone());
    }
}

TEST_F(MergeTest, LongHeadersMoveTheMovieListTo6128) {
    Format wide;
    wide.strfSize = 2000;
    WritePiece(Segment(kClipStart - 1), 2, 1, wide);
    WritePiece(clip, 2, 0xC0, wide);

    ASSERT_EQ(Merge(Job(1)), MergeOutcome::Merged);
    const auto b = ReadBytes(clip);
    // The list's id, its type 8 bytes later and the first frame's chunk 4 bytes after that keep
    // the spacing they have at 4084; the whole list has moved.
    EXPECT_EQ(GetLE32(&b[6128]), MakeFourCC("LIST"));
    EXPECT_EQ(GetLE32(&b[6136]), MakeFourCC("movi"));
    EXPECT_EQ(GetLE32(&b[6140]), MakeFourCC("00dc"));
    EXPECT_EQ(FrameTags(clip), (std::vector<uint8_t>{1, 1, 0xC0, 0xC0}));
}

TEST_F(MergeTest, AClipThatCannotBeReadFailsAndStaysAsItIs) {
    WritePiece(Segment(kClipStart - 1), 2, 1);
    // These bytes have no RIFF header. The segment is good, so the failure comes from the clip.
    WriteBytes(clip, std::vector<uint8_t>(3000, 0x55));
    const auto before = ReadBytes(clip);

    EXPECT_EQ(Merge(Job(1)), MergeOutcome::Failed);
    EXPECT_EQ(ReadBytes(clip), before);
    ASSERT_EQ(logged.size(), 1u);
    // rfind from position 0 asks whether the line starts with this text; the reason that follows
    // is left open.
    EXPECT_EQ(logged[0].rfind("Failed to merge the cached video into the file " + clip, 0), 0u) << logged[0];
    EXPECT_TRUE(ScratchFilesGone());
}

TEST_F(MergeTest, AFullDiskLeavesTheClipAsRecorded) {
    WritePiece(Segment(kClipStart - 1), 20, 1);
    WritePiece(clip, 20, 0xC0);
    const auto before = ReadBytes(clip);
    // Twenty frames take 2500 bytes with headers and padding, so the merged file would need 4096 +
    // 2 * 2500 + 648 = 9744 bytes, more than any of these rooms.
    for (const uint64_t room : {uint64_t{4200}, uint64_t{5000}, uint64_t{6000}}) {
        SCOPED_TRACE(room);
        ClipMergeJob job = Job(1);
        ScriptedDisk::Disk disk;
        disk.capacity = room;
        job.opener = ScriptedDisk::Opener(disk);
        EXPECT_EQ(Merge(job), MergeOutcome::Failed);
        EXPECT_EQ(ReadBytes(clip), before);
        EXPECT_TRUE(ScratchFilesGone());
    }
}

TEST_F(MergeTest, TheOldestSecondsGiveWayToTheSizeLimit) {
    for (int k = 0; k < 4; ++k) WritePiece(Segment(kClipStart - 4 + k), 10, static_cast<uint8_t>(k + 1));
    WritePiece(clip, 10, 0xC0);
    // Frames 0 to 9 have 815 bytes, five odd ones add a pad byte each, and ten chunk headers add
    // 80, which makes 900. The index adds 10 * 16 = 160. With the limit below, two seconds use
    // 2120 bytes and the 100 left over cannot take a third.
    ClipMergeJob job = Job(4);
    // Room for the clip and two seconds: each piece adds ten chunks of 900 bytes with their headers
    // and ten index entries.
    job.sizeLimit = fs::file_size(clip) + 2 * (900 + 160) + 100;

    ASSERT_EQ(Merge(job), MergeOutcome::Merged);
    const auto tags = FrameTags(clip);
    ASSERT_EQ(tags.size(), 30u);
    // Seconds tagged 1 and 2 are dropped and 3 and 4 kept, so 30 frames remain with the clip's
    // ten, and each dropped second has its log line.
    EXPECT_EQ(tags.front(), 3);
    EXPECT_LE(fs::file_size(clip), job.sizeLimit);
    EXPECT_EQ(logged.size(), 2u);
}

TEST_F(MergeTest, AStoppedMergeLeavesTheClipAsRecorded) {
    WritePiece(Segment(kClipStart - 1), 3, 1);
    WritePiece(clip, 3, 0xC0);
    const auto before = ReadBytes(clip);
    std::stop_source stop;
    // The stop is asked for before the merge begins, so the outcome does not depend on timing.
    stop.request_stop();

    EXPECT_EQ(MergeCachedClip(Job(1), stop.get_token(), {}), MergeOutcome::Stopped);
    EXPECT_EQ(ReadBytes(clip), before);
    EXPECT_TRUE(ScratchFilesGone());
}

// A clip whose recording could not finish its file is left alone, without a line: the end of the
// recording says it failed. A finished one merges as usual.
TEST_F(MergeTest, AClipThatCouldNotBeFinishedIsLeftAlone) {
    struct Case {
        // What clipFinished returns: 0 when the clip's file was finished, -1 when it was not.
        int closed;
        MergeOutcome outcome;
        size_t frames;  // once merged
    };
    for (const Case& c : {Case{-1, MergeOutcome::Unfinished, 0}, Case{0, MergeOutcome::Merged, 5}}) {
        SCOPED_TRACE(c.closed);
        WritePiece(Segment(kClipStart - 1), 2, 1);
        WritePiece(clip, 3, 0xC0);
        const auto before = ReadBytes(clip);
        logged.clear();
        ClipMergeJob job = Job(1);
        job.clipFinished = [&] { return c.closed; };
        std::vector<std::string> awaited;
        // Collects the segments the merge asks about before using them; here that must be the
        // single one, asked about once.
        job.segmentFinished = [&](const std::string& path) { awaited.push_back(path); };

        EXPECT_EQ(Merge(job), c.outcome);
        if (c.outcome == MergeOutcome::Unfinished) {
            EXPECT_EQ(ReadBytes(clip), before);
            // The message is evaluated only when the check fails, so logged[0] is not touched
            // while the vector is empty.
            EXPECT_TRUE(logged.empty()) << logged[0];
        } else {
            EXPECT_EQ(FrameTags(clip).size(), c.frames);
            EXPECT_EQ(awaited, std::vector<std::string>{Segment(kClipStart - 1)});
        }
        EXPECT_TRUE(ScratchFilesGone());
    }
}

TEST_F(MergeTest, PlayersReadTheMergedFileWithEveryFrame) {
    // A real codec is needed here because the probe counts decoded frames; the tagged bytes of the
    // other tests are no pictures.
    const CompressorInfo* msvc = FindCompressorByName("Microsoft Video 1");
    ASSERT_NE(msvc, nullptr);
    auto record = [&](const std::string& path, int frames, uint8_t shade) {
        AviVideoFile file;
        std::string error;
        ASSERT_EQ(file.Open(path, *msvc, 64, 48, 10, &error), AviVideoFile::OpenStatus::Ok) << error;
        std::vector<uint8_t> picture(64 * 48 * 3);
        for (int i = 0; i < frames; ++i) {
            // Each frame is a horizontal ramp that moves by 3 from one frame to the next. The cast
            // wraps past 255: shade 200 in the last column of frame 6 is 200 + 63 + 18 = 281,
            // stored as 25.
            for (size_t p = 0; p < picture.size(); ++p)
                picture[p] = static_cast<uint8_t>(shade + p % 64 + 3 * i);
            ASSERT_EQ(file.WriteFrame(picture.data(), &error), AviWriter::Result::Ok) << error;
        }
        ASSERT_TRUE(file.Close(&error)) << error;
    };
    for (int k = 0; k < 3; ++k) record(Segment(kClipStart - 3 + k), 10, static_cast<uint8_t>(40 * k));
    record(clip, 7, 200);

    ASSERT_EQ(Merge(Job(3)), MergeOutcome::Merged);
    const auto probe = peers::ProbeVideo(clip);
    EXPECT_EQ(probe.count("error"), 0u) << probe.at("error");
    // Three segments of 10 frames and the clip's 7 make 37.
    EXPECT_EQ(probe.count("nb_read_frames") ? probe.at("nb_read_frames") : "", "37");
    EXPECT_EQ(probe.count("width") ? probe.at("width") : "", "64");
    EXPECT_EQ(probe.count("r_frame_rate") ? probe.at("r_frame_rate") : "", "10/1");
}

TEST(MergeNames, ScratchFilesFollowTheClipName) {
    struct Case {
        const char* clip;
        const char* temp;
        const char* index;
    };
    // The H goes before the first dot of the file name, not the last, and dots in folder names do
    // not count. The index name drops what follows that dot, so clip.x.avi gives clipH.idx.
    for (const Case& c : std::initializer_list<Case>{
             {"/v/3-20240305-070809M.avi", "/v/3-20240305-070809MH.avi", "/p/Cache/3-20240305-070809MH.idx"},
             {"/v.d/1-0305-070809.avi", "/v.d/1-0305-070809H.avi", "/p/Cache/1-0305-070809H.idx"},
             {"clip.x.avi", "clipH.x.avi", "/p/Cache/clipH.idx"},
         }) {
        EXPECT_EQ(MergedTempPath(c.clip), c.temp);
        EXPECT_EQ(MergeIndexPath(c.clip, "/p/Cache"), c.index);
    }
}

// The thread reports once with the purpose's kind, or 0 after a failure, always naming its slot.
TEST_F(MergeTest, TheThreadReportsItsKindAndSlot) {
    // No segment is written, so the merges have nothing to put in front of the clip. Its kind is
    // reported all the same, and one clip serves all the cases.
    WritePiece(clip, 2, 0xC0);
    struct Case {
        std::string purpose;
        bool clipThere;
        int kind;
    };
    for (const Case& c : std::vector<Case>{{"motion", true, 4},
                                           {"period", true, 2},
                                           {"scheduler", true, 3},
                                           {"", true, 1},
                                           {"motion", false, 0}}) {
        SCOPED_TRACE(c.purpose + (c.clipThere ? "" : " without its clip"));
        CAviMergeThread::Params params;
        params.slot = 6;
        params.purpose = c.purpose;
        params.preSeconds = 2;
        // The window is only handed through to Window(); it need not match the seconds in the
        // segment names.
        params.window = {SteadyTime(std::chrono::seconds(8)), SteadyTime(std::chrono::seconds(10))};
        params.job = Job(2);
        if (!c.clipThere) params.job.clipFile = (dir / "video" / "gone.avi").string();
        // A promise takes one value, so a second report would throw. It is declared before the
        // thread object and therefore outlives it.
        std::promise<std::pair<int, int>> reported;
        CAviMergeThread thread(params, {}, [&](int kind, int slot) { reported.set_value({kind, slot}); });
        EXPECT_EQ(thread.Window().from, params.window.from);
        EXPECT_EQ(thread.Window().to, params.window.to);
        ASSERT_TRUE(thread.Start());
        // get() waits for the report, which comes from the merge thread while that may still be
        // running; Join has to come before Finished() is checked.
        EXPECT_EQ(reported.get_future().get(), std::make_pair(c.kind, 6));
        thread.Join();
        EXPECT_TRUE(thread.Finished());
    }
}

}  // namespace
