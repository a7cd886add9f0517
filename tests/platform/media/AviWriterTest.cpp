#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/media/AviReader.h"
#include "platform/media/AviWriter.h"
#include "platform/media/FourCC.h"
#include "platform/media/RiffBytes.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/ScriptedDisk.h"
#include "tests/kit/TempFolder.h"
#include "tests/peers/FfProbe.h"

namespace fs = std::filesystem;

namespace {

class AviWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = temp.Path();
        fs::create_directories(dir);
    }

    static AviStreamFormat Format(size_t strfBytes) {
        AviStreamFormat f;
        f.handler = MakeFourCC("MSVC");
        f.width = 320;
        f.height = 240;
        f.fps = 10;
        f.strf.assign(strfBytes, 0xAB);
        PutLE32(f.strf.data(), 40);
        return f;
    }
    // Uncompressed 24-bit frames of `w` x `h`, which ffmpeg decodes as they are.
    static AviStreamFormat RawFormat(int w = 32, int h = 24) {
        AviStreamFormat f;
        f.width = w;
        f.height = h;
        f.fps = 10;
        f.uncompressed = true;
        f.strf.assign(40, 0);
        PutLE32(&f.strf[0], 40);
        PutLE32(&f.strf[4], uint32_t(w));
        PutLE32(&f.strf[8], uint32_t(h));
        PutLE16(&f.strf[12], 1);
        PutLE16(&f.strf[14], 24);
        PutLE32(&f.strf[20], uint32_t(w * h * 3));
        return f;
    }
    // Writes `n` raw frames of RawFormat(); how many the writer took.
    static int WriteRaw(AviWriter& writer, int n) {
        const std::vector<uint8_t> frame(32 * 24 * 3, 0x40);
        int ok = 0;
        for (int i = 0; i < n; ++i)
            if (writer.WriteFrame(frame.data(), frame.size(), true) == AviWriter::Result::Ok) ++ok;
        return ok;
    }
    // What ffprobe makes of the file: packets counted from the file, frames decoded, and its
    // duration in seconds.
    static std::map<std::string, std::string> Probe(const fs::path& p) {
        return peers::ProbeEntries(p.string(),
                                   "-count_packets -count_frames -show_entries "
                                   "stream=nb_read_packets,nb_read_frames:format=duration");
    }
    static std::vector<uint8_t> Read(const fs::path& p) { return ReadBytes(p); }
    static std::string Tag(const std::vector<uint8_t>& b, size_t at) {
        return at + 4 <= b.size() ? std::string(b.begin() + long(at), b.begin() + long(at) + 4) : "";
    }
    static uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return GetLE32(&b.at(at + 3) - 3); }

    TempFolder temp{"kv-aviw"};
    fs::path dir;
};

// The clip merge reads the files at these offsets, so they are checked byte by byte.
TEST_F(AviWriterTest, LayoutIsTheOneTheMergeReads) {
    const struct {
        size_t strf;
        uint32_t movi;
    } cases[] = {{40, 4084}, {44, 4084}, {146, 4084}, {1876, 4084}, {1878, 6128}, {2000, 6128}, {5948, 6128}};
    // Chunk sizes: an odd one to check the pad byte, the largest last.
    const std::vector<size_t> sizes = {1000, 333, 0, 4000};
    for (const auto& c : cases) {
        SCOPED_TRACE("strf " + std::to_string(c.strf));
        const fs::path path = dir / "a.avi";
        AviWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(path.string(), Format(c.strf), &error)) << error;
        for (size_t i = 0; i < sizes.size(); ++i) {
            std::vector<uint8_t> data(sizes[i], uint8_t(i + 1));
            ASSERT_EQ(writer.WriteFrame(data.data(), data.size(), i != 1, &error), AviWriter::Result::Ok)
                << error;
        }
        ASSERT_TRUE(writer.Close(&error)) << error;
        const auto b = Read(path);

        const uint32_t b0 = 164 + 8 + uint32_t(c.strf);
        EXPECT_EQ(Tag(b, 0), "RIFF");
        EXPECT_EQ(U32(b, 4), b.size() - 8);
        EXPECT_EQ(Tag(b, 8), "AVI ");
        EXPECT_EQ(Tag(b, 12), "LIST");
        EXPECT_EQ(U32(b, 16), b0 - 20);
        EXPECT_EQ(Tag(b, 20), "hdrl");
        EXPECT_EQ(Tag(b, 24), "avih");
        EXPECT_EQ(U32(b, 28), 56u);
        EXPECT_EQ(U32(b, 32), 100000u);  // microseconds per frame at 10 fps
        EXPECT_EQ(U32(b, 44), AviWriter::kMainFlagHasIndex);
        EXPECT_EQ(U32(b, 48), 4u);  // frames
        EXPECT_EQ(U32(b, 56), 1u);  // streams
        EXPECT_EQ(U32(b, 60), 4000u);
        EXPECT_EQ(U32(b, 64), 320u);
        EXPECT_EQ(U32(b, 68), 240u);
        EXPECT_EQ(Tag(b, 88), "LIST");
        EXPECT_EQ(U32(b, 92), b0 - 96);
        EXPECT_EQ(Tag(b, 96), "strl");
        EXPECT_EQ(Tag(b, 100), "strh");
        EXPECT_EQ(U32(b, 104), 56u);
        EXPECT_EQ(Tag(b, 108), "vids");
        EXPECT_EQ(Tag(b, 112), "MSVC");
        EXPECT_EQ(U32(b, 128), 1u);   // scale
        EXPECT_EQ(U32(b, 132), 10u);  // rate
        EXPECT_EQ(U32(b, 140), 4u);   // length
        EXPECT_EQ(U32(b, 144), 4000u);
        EXPECT_EQ(GetLE16(&b[160]), 320);
        EXPECT_EQ(GetLE16(&b[162]), 240);
        EXPECT_EQ(Tag(b, 164), "strf");
        EXPECT_EQ(U32(b, 168), c.strf);
        EXPECT_EQ(b[172 + c.strf - 1], 0xAB);
        EXPECT_EQ(Tag(b, b0), "JUNK");
        EXPECT_EQ(b0 + 8 + U32(b, b0 + 4), c.movi);
        EXPECT_EQ(Tag(b, c.movi), "LIST");
        EXPECT_EQ(Tag(b, c.movi + 8), "movi");

        // Frame chunks from movi + 12, each padded to even length, then 'idx1' at once.
        size_t at = c.movi + 12;
        EXPECT_EQ(at, c.movi == 4084 ? 4096u : 6140u);
        for (size_t i = 0; i < sizes.size(); ++i) {
            EXPECT_EQ(Tag(b, at), "00dc") << i;
            EXPECT_EQ(U32(b, at + 4), sizes[i]) << i;
            // The index entry points at this chunk, counted from the 'movi' tag.
            const size_t idx = c.movi + 8 + U32(b, c.movi + 4) + 8 + 16 * i;
            EXPECT_EQ(Tag(b, idx), "00dc");
            EXPECT_EQ(U32(b, idx + 4), i != 1 ? AviWriter::kIndexKeyFrame : 0u);
            EXPECT_EQ(U32(b, idx + 8) + c.movi + 8, at);
            EXPECT_EQ(U32(b, idx + 12), sizes[i]);
            at += 8 + sizes[i] + (sizes[i] & 1);
        }
        EXPECT_EQ(c.movi + 8 + U32(b, c.movi + 4), at) << "movie list size";
        EXPECT_EQ(Tag(b, at), "idx1");
        EXPECT_EQ(U32(b, at + 4), 16 * sizes.size());
        EXPECT_EQ(at + 8 + 16 * sizes.size(), b.size());
    }
}

TEST_F(AviWriterTest, UnusableFormatsCreateNoFile) {
    const struct {
        const char* name;
        AviStreamFormat format;
    } cases[] = {
        {"no format block",
         [] {
             auto f = Format(40);
             f.strf.clear();
             return f;
         }()},
        {"odd format block", Format(41)},
        {"format block past the movie list", Format(5950)},
        {"zero rate",
         [] {
             auto f = Format(40);
             f.fps = 0;
             return f;
         }()},
        {"zero width",
         [] {
             auto f = Format(40);
             f.width = 0;
             return f;
         }()},
        {"negative height",
         [] {
             auto f = Format(40);
             f.height = -240;
             return f;
         }()},
    };
    for (const auto& c : cases) {
        AviWriter writer;
        std::string error;
        EXPECT_FALSE(writer.Open((dir / "x.avi").string(), c.format, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_FALSE(writer.IsOpen()) << c.name;
        EXPECT_FALSE(fs::exists(dir / "x.avi")) << c.name;
    }
}

TEST_F(AviWriterTest, SizeLimitCountsTheIndexAndLeavesAReadableFile) {
    const fs::path path = dir / "limit.avi";
    const uint64_t limit = 4096 + 3 * (8 + 1000) + 8 + 3 * 16;  // room for exactly three frames
    AviWriter writer;
    writer.SetSizeLimit(limit);
    std::string error;
    ASSERT_TRUE(writer.Open(path.string(), Format(40), &error)) << error;
    const std::vector<uint8_t> frame(1000, 7);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(writer.WriteFrame(frame.data(), frame.size(), true), AviWriter::Result::Ok) << i;
    EXPECT_EQ(writer.ClosedSize(), limit);
    EXPECT_EQ(writer.WriteFrame(frame.data(), frame.size(), true, &error), AviWriter::Result::Full);
    // Not even an empty chunk fits now.
    EXPECT_EQ(writer.WriteFrame(frame.data(), 0, true), AviWriter::Result::Full);
    EXPECT_TRUE(writer.IsOpen());
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(fs::file_size(path), limit);
    AviReader reader;
    ASSERT_TRUE(reader.Open(path.string(), &error)) << error;
    EXPECT_EQ(reader.MainHeader().totalFrames, 3u);
    EXPECT_EQ(reader.Index().size(), 3u);
}

// A write error keeps every frame written before it, whatever else fails: the file plays them
// all, with its index when the disk takes it and without one when only the headers can be
// rewritten; a disk that takes nothing leaves the file open to be finished later.
TEST_F(AviWriterTest, AWriteErrorKeepsEveryFrameWrittenBeforeIt) {
    constexpr uint64_t kChunk = 8 + 32 * 24 * 3;
    const struct {
        const char* name;
        bool diskBackBeforeClose;  // the failing disk answers again before Close
        uint64_t capacity;         // a full disk instead
        bool closed, indexed;
    } cases[] = {
        {"the disk answers again before the close", true, UINT64_MAX, true, true},
        {"a full disk: no room for the index", false, 4096 + 35 * kChunk + 4, true, false},
        {"the disk still fails at the close", false, UINT64_MAX, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir / "flaky.avi";
        ScriptedDisk::Disk disk;
        disk.capacity = c.capacity;
        AviWriter writer(ScriptedDisk::Opener(disk));
        std::string error;
        ASSERT_TRUE(writer.Open(path.string(), RawFormat(), &error)) << error;
        ASSERT_EQ(WriteRaw(writer, 35), 35);
        if (c.capacity == UINT64_MAX) disk.Fail(EIO);
        const std::vector<uint8_t> frame(32 * 24 * 3, 0x40);
        EXPECT_EQ(writer.WriteFrame(frame.data(), frame.size(), true, &error), AviWriter::Result::Failed);
        EXPECT_NE(error.find(c.capacity == UINT64_MAX ? "Input/output error" : "No space left"),
                  std::string::npos)
            << error;
        EXPECT_EQ(writer.Frames(), 35u);
        if (c.diskBackBeforeClose) disk.Mend();
        EXPECT_EQ(writer.Close(&error), c.indexed) << error;
        EXPECT_EQ(writer.IsOpen(), !c.closed);
        if (!c.closed) {
            // The disk comes back: the same file is finished whole.
            disk.Mend();
            ASSERT_TRUE(writer.Close(&error)) << error;
        }
        const auto probe = Probe(path);
        EXPECT_EQ(probe.count("error"), 0u) << probe.at("error");
        EXPECT_EQ(probe.at("nb_read_frames"), "35");
        EXPECT_EQ(probe.at("duration"), "3.500000");
        const auto bytes = Read(path);
        EXPECT_EQ(U32(bytes, 4), bytes.size() - 8) << "RIFF size";
        EXPECT_EQ(U32(bytes, 44), c.indexed || !c.closed ? AviWriter::kMainFlagHasIndex : 0u);
        EXPECT_EQ(U32(bytes, 48), 35u) << "frames in the main header";
    }
}

// A file cut while it is written (a crash, a power loss) has headers at most two seconds old, so a
// player gives it a length and reads every frame; a disk that never answers again leaves the file
// the same way.
TEST_F(AviWriterTest, AFileCutWhileWrittenHasHeadersThatGiveItsLength) {
    const struct {
        const char* name;
        int frames;
        bool diskFails;
        std::string packets, duration;
    } cases[] = {
        {"copied while open", 45, false, "45", "4.000000"},
        {"abandoned on a failing disk", 27, true, "27", "2.000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir / "cut.avi", copy = dir / "copy.avi";
        ScriptedDisk::Disk disk;
        AviWriter writer(ScriptedDisk::Opener(disk));
        std::string error;
        ASSERT_TRUE(writer.Open(path.string(), RawFormat(), &error)) << error;
        ASSERT_EQ(WriteRaw(writer, c.frames), c.frames);
        fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
        if (c.diskFails) {
            disk.Fail(EIO);
            EXPECT_FALSE(writer.Close());
            writer.Abandon();
            EXPECT_FALSE(writer.IsOpen());
        }
        const auto probe = Probe(c.diskFails ? path : copy);
        EXPECT_EQ(probe.count("error"), 0u) << probe.at("error");
        EXPECT_EQ(probe.at("nb_read_packets"), c.packets);
        EXPECT_EQ(probe.at("duration"), c.duration);
        EXPECT_TRUE(writer.Close());
    }
}

TEST_F(AviWriterTest, WritingToAClosedWriterFails) {
    AviWriter writer;
    const uint8_t byte = 1;
    EXPECT_EQ(writer.WriteFrame(&byte, 1, true), AviWriter::Result::Failed);
    EXPECT_TRUE(writer.Close());  // nothing open: nothing to do
}

}  // namespace
