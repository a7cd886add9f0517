/*
 * Checks the repair of recordings that were never closed, where the frames are in the file but the
 * index is not. Fixtures are made by the real writer, then abandoned, cut short or patched, and
 * the repair's verdict is compared with the file it leaves behind. A finished file must satisfy
 * both the project's reader and ffprobe, and a second repair must find it whole. The other tests
 * guard the opposite duty: whole, foreign, damaged or still open files keep their bytes. The last
 * one applies the same rules to a folder.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/media/AviReader.h"
#include "platform/media/AviRepair.h"
#include "platform/media/AviWriter.h"
#include "platform/media/RiffBytes.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/TempFolder.h"
#include "tests/peers/FfProbe.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 32, kHeight = 24, kFps = 10;
constexpr uint64_t kFirstFrame = 4096;                 // the writer's first frame chunk
// 8 + 32 * 24 * 3 = 2312 bytes. The data length is even, so no pad byte follows and frame n starts
// at exactly kFirstFrame + n * kChunk.
constexpr uint64_t kChunk = 8 + kWidth * kHeight * 3;  // one raw frame chunk

class AviRepairTest : public ::testing::Test {
protected:
    // Uncompressed 24-bit frames, which ffmpeg decodes as they are.
    static AviStreamFormat RawFormat() {
        AviStreamFormat f;
        f.width = kWidth;
        f.height = kHeight;
        f.fps = kFps;
        f.uncompressed = true;
        // Laid out as a BITMAPINFOHEADER. The compression field at offset 16 stays zero, which
        // means plain RGB, and rows of 32 * 3 = 96 bytes need no padding to a multiple of four.
        f.strf.assign(40, 0);
        PutLE32(&f.strf[0], 40);
        PutLE32(&f.strf[4], uint32_t(kWidth));
        PutLE32(&f.strf[8], uint32_t(kHeight));
        PutLE16(&f.strf[12], 1);
        PutLE16(&f.strf[14], 24);
        PutLE32(&f.strf[20], uint32_t(kWidth * kHeight * 3));
        return f;
    }
    // Returns void because ASSERT_EQ needs that; a failed write ends this helper but not the
    // calling test.
    static void WriteFrames(AviWriter& writer, int n) {
        for (int i = 0; i < n; ++i) {
            const std::vector<uint8_t> frame(kWidth * kHeight * 3, uint8_t(i * 5));
            ASSERT_EQ(writer.WriteFrame(frame.data(), frame.size(), true), AviWriter::Result::Ok);
        }
    }
    // A recording of `frames` frames as a kill leaves it: the frames in, no index, the headers as
    // of their last refresh (every 20 frames).
    fs::path CutRecording(const std::string& name, int frames) {
        const fs::path path = dir / name;
        AviWriter writer;
        EXPECT_TRUE(writer.Open(path.string(), RawFormat()));
        WriteFrames(writer, frames);
        // Abandon, unlike Close, writes no index and leaves the header counts as they are: after
        // 47 frames they still say 40.
        writer.Abandon();
        return path;
    }
    fs::path WholeRecording(const std::string& name, int frames) {
        const fs::path path = dir / name;
        AviWriter writer;
        EXPECT_TRUE(writer.Open(path.string(), RawFormat()));
        WriteFrames(writer, frames);
        EXPECT_TRUE(writer.Close());
        return path;
    }
    static std::string Bytes(const fs::path& p) { return ReadText(p); }
    static void Put(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::map<std::string, std::string> Probe(const fs::path& p) {
        // The two count options make ffprobe read and decode the whole file, so the packets and
        // frames it reads can be compared with the count the container states.
        return peers::ProbeEntries(p.string(),
                                   "-count_packets -count_frames -show_entries "
                                   "stream=nb_read_packets,nb_read_frames,nb_frames:format=duration");
    }

    TempFolder temp{"kv-avirepair"};
    // Initialised from temp, so it must stay declared after it.
    fs::path dir = temp.Path();
};

// A kill or a power cut stops the writer anywhere: between frames, inside a frame, inside a
// chunk header, before the headers caught up, before the first frame.
TEST_F(AviRepairTest, ACutRecordingIsFinishedWithTheFramesItHolds) {
    // Written frames and surviving frames differ where the cut falls inside a chunk: with 47
    // written and a cut 108 bytes into the 45th chunk, 44 whole frames remain. With a cut after 30
    // frames, the headers of the refresh at 40 promise more than the file holds. At 15 frames no
    // refresh has happened yet.
    const struct {
        const char* name;
        int written;
        uint64_t cutAt;  // 0: as the writer left it
        uint32_t frames;
    } cases[] = {
        {"headers two seconds behind", 47, 0, 47},
        {"on a refresh", 40, 0, 40},
        {"inside a frame", 47, kFirstFrame + 44 * kChunk + 8 + 100, 44},
        {"inside a chunk header", 47, kFirstFrame + 44 * kChunk + 3, 44},
        {"before the movie list the headers give ends", 47, kFirstFrame + 30 * kChunk, 30},
        {"a second into the file", 15, 0, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = CutRecording("cut.avi", c.written);
        // Done after the writer has let go of the file, so nothing is appended behind the cut.
        if (c.cutAt) fs::resize_file(path, c.cutAt);
        AviReader before;
        EXPECT_FALSE(before.Open(path.string()));  // no index: the merge and players cannot use it

        const AviRepair repair = RepairAvi(path.string());
        EXPECT_EQ(repair.result, AviRepair::Result::Finished) << repair.reason;
        EXPECT_EQ(repair.frames, c.frames);
        // Time follows from the frames kept, not from the old headers: 44 frames at 10 a second
        // are 4.4 seconds.
        EXPECT_DOUBLE_EQ(repair.seconds, c.frames / double(kFps));
        EXPECT_NE(AviRepairLine(repair).find(path.string()), std::string::npos);

        AviReader reader;
        std::string error;
        ASSERT_TRUE(reader.Open(path.string(), &error)) << error;
        EXPECT_EQ(reader.Index().size(), c.frames);
        EXPECT_EQ(reader.Chunks().size(), c.frames);
        // The main header and the stream header each hold a frame count, and both have to be
        // brought up to date.
        EXPECT_EQ(reader.MainHeader().totalFrames, c.frames);
        EXPECT_EQ(reader.StreamHeader().length, c.frames);
        // The exact size shows that no part of a broken chunk is left: 44 frames give 4096 + 44 *
        // 2312 + 8 + 16 * 44 = 106536 bytes.
        EXPECT_EQ(reader.FileSize(), kFirstFrame + c.frames * kChunk + 8 + 16 * c.frames);

        const auto probe = Probe(path);
        // The message after << is evaluated only when the check fails, so at("error") does not
        // throw when the key is absent.
        EXPECT_EQ(probe.count("error"), 0u) << probe.at("error");
        EXPECT_EQ(probe.at("nb_read_packets"), std::to_string(c.frames));
        EXPECT_EQ(probe.at("nb_read_frames"), std::to_string(c.frames));
        EXPECT_EQ(probe.at("nb_frames"), std::to_string(c.frames));  // what a player shows before reading
        char duration[32];
        // ffprobe prints six decimals, so 44 frames must read "4.400000".
        std::snprintf(duration, sizeof duration, "%.6f", c.frames / double(kFps));
        EXPECT_EQ(probe.at("duration"), duration);

        // Finished once: the next start finds it whole.
        const std::string finished = Bytes(path);
        EXPECT_EQ(RepairAvi(path.string()).result, AviRepair::Result::Whole);
        EXPECT_EQ(Bytes(path), finished);
    }
}

TEST_F(AviRepairTest, AFileWithNoFrameYetIsFinishedEmpty) {
    const fs::path path = CutRecording("empty.avi", 0);
    const AviRepair repair = RepairAvi(path.string());
    EXPECT_EQ(repair.result, AviRepair::Result::Finished) << repair.reason;
    EXPECT_EQ(repair.frames, 0u);
    AviReader reader;
    std::string error;
    // The reader refuses a file without an index, so even a recording of no frames needs an empty
    // one.
    EXPECT_TRUE(reader.Open(path.string(), &error)) << error;
}

TEST_F(AviRepairTest, AWholeFileIsNeverWritten) {
    // 33 is no multiple of the 20-frame refresh, so its headers are right only because Close
    // updated them.
    for (int frames : {0, 1, 33}) {
        SCOPED_TRACE(frames);
        const fs::path path = WholeRecording("whole.avi", frames);
        const std::string bytes = Bytes(path);
        const auto modified = fs::last_write_time(path);
        const AviRepair repair = RepairAvi(path.string());
        EXPECT_EQ(repair.result, AviRepair::Result::Whole);
        EXPECT_EQ(AviRepairLine(repair), "");
        EXPECT_EQ(Bytes(path), bytes);
        // The time shows a rewrite with identical bytes, which comparing the contents would miss.
        EXPECT_EQ(fs::last_write_time(path), modified);
    }
}

// Whatever a file named ".avi" holds, it is read without a crash and only ever written when it is
// a cut recording.
TEST_F(AviRepairTest, ADamagedOrForeignFileIsLeftAloneWithItsReason) {
    const std::string cut = Bytes(CutRecording("source.avi", 25));
    std::string twoStreams = cut;
    // Offset 56: the main header chunk at 24, its 8-byte header, then 24 bytes into the data,
    // where the stream count lies.
    PutLE32(reinterpret_cast<uint8_t*>(twoStreams.data()) + 24 + 8 + 24, 2);
    std::string hugeHeaderList = cut;
    // Offset 16 is the size of the header list that starts at 12.
    PutLE32(reinterpret_cast<uint8_t*>(hugeHeaderList.data()) + 16, 0x7FFFFFF0);
    // Ends at 4084, just before the 12 bytes that open the movie list, so the headers are complete
    // and only the movie is gone.
    std::string noMovie = cut.substr(0, kFirstFrame - 12);
    // Strings with zero bytes inside are built with an explicit length, since a plain literal
    // would end at the first zero.
    const struct {
        const char* name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"empty", "", "not an AVI file"},
        {"text", "hello, this is not a video\n", "not an AVI file"},
        {"wave", std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + std::string(40, '\0'), "not an AVI file"},
        {"bare RIFF header", std::string("RIFF\0\0\0\0AVI ", 12), "no main or stream header"},
        {"cut in its headers", cut.substr(0, 100), "headers are cut"},
        {"header list larger than the file", hugeHeaderList, "headers are cut"},
        {"cut before the movie list", noMovie, "no movie list"},
        {"two streams", twoStreams, "2 streams"},
        {"garbage after the form", std::string("RIFF\x10\0\0\0AVI ", 12) + std::string(5000, '\xFF'),
         "no main or stream header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir / "odd.avi";
        // Put truncates, so a short case keeps nothing of the longer one before it.
        Put(path, c.bytes);
        const AviRepair repair = RepairAvi(path.string());
        EXPECT_EQ(repair.result, AviRepair::Result::LeftAlone);
        EXPECT_NE(repair.reason.find(c.reason), std::string::npos) << repair.reason;
        EXPECT_NE(AviRepairLine(repair).find("left as it is"), std::string::npos);
        EXPECT_EQ(Bytes(path), c.bytes);
    }
    EXPECT_EQ(RepairAvi((dir / "missing.avi").string()).result, AviRepair::Result::LeftAlone);
}

// Another program's recording in the same folder (a second viewer) is still being written.
TEST_F(AviRepairTest, AFileBeingRecordedIsLeftToItsWriter) {
    const fs::path path = dir / "recording.avi";
    AviWriter writer;
    ASSERT_TRUE(writer.Open(path.string(), RawFormat()));
    WriteFrames(writer, 25);
    const std::string bytes = Bytes(path);
    EXPECT_EQ(RepairAvi(path.string()).result, AviRepair::Result::InUse);
    // A file in use gets no entry in the folder's results, so it is not reported as a problem.
    EXPECT_EQ(RepairAviFolder(dir.string()).size(), 0u);
    EXPECT_EQ(Bytes(path), bytes);
    WriteFrames(writer, 5);
    ASSERT_TRUE(writer.Close());
    AviReader reader;
    ASSERT_TRUE(reader.Open(path.string()));
    // All 25 + 5 frames are indexed, so the repair attempts did not disturb the open writer.
    EXPECT_EQ(reader.Index().size(), 30u);
}

TEST_F(AviRepairTest, AFolderIsFinishedFileByFileInNameOrder) {
    WholeRecording("a.avi", 12);
    CutRecording("b.AVI", 23);
    Put(dir / "c.avi", "not a video");
    CutRecording("d.avi.part", 5);  // not an AVI name
    fs::create_directories(dir / "sub");
    CutRecording("sub/e.avi", 5);

    const std::vector<AviRepair> repairs = RepairAviFolder(dir.string());
    // Only b.AVI and c.avi are reported: the extension matches in either case, a whole file gives
    // no entry, and subfolders are not entered.
    ASSERT_EQ(repairs.size(), 2u);
    EXPECT_EQ(repairs[0].path, (dir / "b.AVI").string());
    EXPECT_EQ(repairs[0].result, AviRepair::Result::Finished);
    EXPECT_EQ(repairs[0].frames, 23u);
    EXPECT_EQ(repairs[1].path, (dir / "c.avi").string());
    EXPECT_EQ(repairs[1].result, AviRepair::Result::LeftAlone);
    // By now b.AVI is whole and drops out, while c.avi was left unchanged and is reported again.
    EXPECT_TRUE(RepairAviFolder(dir.string()).size() == 1u);  // the odd one is told again, nothing else
    EXPECT_TRUE(RepairAviFolder((dir / "nowhere").string()).empty());
}

}  // namespace
