/*
 * Checks the AVI reader against a small file made by the project's own writer. The fixture keeps
 * that file's bytes and the frames put into it, so one test compares what comes back, while the
 * others mostly save damaged copies and expect the open to fail. The damage is cuts, oversized
 * size fields and renamed tags. Where to cut or patch comes from a chunk walk done here, so an
 * error in the reader's own parsing cannot hide itself.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "platform/media/AviReader.h"
#include "platform/media/AviWriter.h"
#include "platform/media/FourCC.h"
#include "platform/media/RiffBytes.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class AviReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = temp.Path();
        fs::create_directories(dir);
        good = WriteSample(dir / "good.avi");
    }

    // Five frames of distinct sizes and contents, one of odd length.
    std::vector<uint8_t> WriteSample(const fs::path& path) {
        AviStreamFormat f;
        f.handler = MakeFourCC("MJPG");
        f.width = 160;
        f.height = 120;
        f.fps = 9;
        f.strf.assign(44, 0);
        PutLE32(f.strf.data(), 44);
        AviWriter writer;
        EXPECT_TRUE(writer.Open(path.string(), f));
        for (size_t i = 0; i < 5; ++i) {
            // Sizes come out as 1, 101, 201, 301 and 401, so a pad byte follows each chunk; the
            // fill bytes 0x10 to 0x14 tell the frames apart.
            frames.emplace_back(100 * i + 1, uint8_t(0x10 + i));
            EXPECT_EQ(writer.WriteFrame(frames.back().data(), frames.back().size(), true),
                      AviWriter::Result::Ok);
        }
        EXPECT_TRUE(writer.Close());
        return ReadBytes(path);
    }
    fs::path Save(const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path p = dir / name;
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before a reader opens it. Opening also truncates, so a reused name keeps no old
        // tail.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        return p;
    }
    // Positions of every chunk header in the good file, walked independently of the reader.
    std::set<size_t> ChunkHeaders() const {
        std::set<size_t> headers;
        // Recurses into lists only, past the 12 bytes of tag, size and list type. Sizes are
        // trusted, so this works on the undamaged file alone.
        std::function<void(size_t, size_t)> walk = [&](size_t pos, size_t end) {
            while (pos + 8 <= end) {
                const uint32_t id = GetLE32(&good[pos]);
                const uint32_t size = GetLE32(&good[pos + 4]);
                headers.insert(pos);
                if (id == MakeFourCC("LIST") || id == MakeFourCC("RIFF")) walk(pos + 12, pos + 8 + size);
                // A size does not count its pad byte: a 101-byte frame moves on by 8 + 101 + 1 =
                // 110.
                pos += 8 + size + (size & 1);
            }
        };
        walk(0, good.size());
        return headers;
    }
    // Every chunk header, the start of its data and its end.
    std::set<size_t> ChunkBoundaries() const {
        std::set<size_t> cuts;
        for (size_t at : ChunkHeaders()) {
            cuts.insert(at);
            cuts.insert(at + 8);
            // This end lies before any pad byte, so a cut here can drop the padding alone.
            cuts.insert(at + 8 + GetLE32(&good[at + 4]));
        }
        return cuts;
    }

    TempFolder temp{"kv-avir"};
    fs::path dir;
    std::vector<uint8_t> good;
    std::vector<std::vector<uint8_t>> frames;
};

TEST_F(AviReaderTest, ReadsBackWhatWasWritten) {
    AviReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open((dir / "good.avi").string(), &error)) << error;
    EXPECT_EQ(reader.AvihOffset(), 24u);
    EXPECT_EQ(reader.StrhOffset(), 100u);
    EXPECT_EQ(reader.StrfOffset(), 164u);
    EXPECT_EQ(reader.MoviOffset(), 4084u);
    EXPECT_EQ(reader.MainHeader().totalFrames, 5u);
    EXPECT_EQ(reader.MainHeader().width, 160u);
    EXPECT_EQ(reader.StreamHeader().handler, MakeFourCC("MJPG"));
    EXPECT_EQ(reader.StreamHeader().rate, 9u);
    EXPECT_EQ(reader.StreamHeader().scale, 1u);
    // The 44 format bytes and the 8-byte chunk header.
    EXPECT_EQ(reader.StrfChunk().size(), 52u);
    ASSERT_EQ(reader.Chunks().size(), 5u);
    ASSERT_EQ(reader.Index().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        std::vector<uint8_t> data;
        ASSERT_TRUE(reader.ReadChunk(reader.Chunks()[i], data, &error)) << error;
        EXPECT_EQ(data, frames[i]) << i;
        // Index offsets count from the 'movi' tag, 8 bytes into the list: the first frame at 4096
        // is stored as 4096 - 4084 - 8 = 4.
        EXPECT_EQ(reader.Index()[i].offset + reader.MoviOffset() + 8, reader.Chunks()[i].offset) << i;
    }
    EXPECT_EQ(reader.IndexOffset(), good.size() - 8 - 5 * 16);
}

TEST_F(AviReaderTest, EveryTruncationIsAnError) {
    std::set<size_t> cuts = ChunkBoundaries();
    // The fixed seed gives the same cuts on every run, so a failure can be repeated.
    std::mt19937 rng(11);
    for (int i = 0; i < 200; ++i) cuts.insert(rng() % good.size());
    cuts.insert(0);
    cuts.insert(good.size() - 1);
    for (size_t cut : cuts) {
        // The RIFF chunk's own end is the file size, which would be no cut.
        if (cut >= good.size()) continue;
        const fs::path p = Save("cut.avi", {good.begin(), good.begin() + long(cut)});
        AviReader reader;
        std::string error;
        EXPECT_FALSE(reader.Open(p.string(), &error)) << "cut at " << cut;
        EXPECT_FALSE(error.empty()) << "cut at " << cut;
    }
}

// A file whose own RIFF size was rewritten to match a cut: every inner size must still be checked.
TEST_F(AviReaderTest, TruncationWithAMatchingRiffSizeIsAnError) {
    for (size_t cut : ChunkBoundaries()) {
        // Up to 12 bytes there is no inner chunk to check, and a cut at 0 would leave no size
        // field to patch.
        if (cut <= 12 || cut >= good.size()) continue;
        std::vector<uint8_t> bytes(good.begin(), good.begin() + long(cut));
        PutLE32(&bytes[4], uint32_t(cut - 8));
        AviReader reader;
        EXPECT_FALSE(reader.Open(Save("cut.avi", bytes).string())) << "cut at " << cut;
    }
}

TEST_F(AviReaderTest, HostileSizesAreErrors) {
    // Every size field of the file, set past the bytes that follow it.
    std::vector<size_t> sizeFields;
    for (size_t at : ChunkHeaders()) sizeFields.push_back(at + 4);
    // The walk finds 14 headers: eight up to the movie list, five frames and the index. The
    // minimum keeps a broken walk from passing with little tested.
    ASSERT_GE(sizeFields.size(), 13u);
    for (size_t field : sizeFields) {
        // Adding 8 to the first value wraps in 32 bits, and to the second passes the signed range.
        // The file size itself is too large by just 8 for the RIFF field.
        for (uint32_t value : {0xFFFFFFFFu, 0x7FFFFFF8u, uint32_t(good.size())}) {
            std::vector<uint8_t> bytes = good;
            PutLE32(&bytes[field], value);
            AviReader reader;
            std::string error;
            EXPECT_FALSE(reader.Open(Save("bad.avi", bytes).string(), &error))
                << "size field at " << field << " = " << value;
        }
    }
}

TEST_F(AviReaderTest, MissingPartsAreErrors) {
    const auto replaceTag = [&](const char* from, const char* to) {
        std::vector<uint8_t> bytes = good;
        const uint32_t id = MakeFourCC(from[0], from[1], from[2], from[3]);
        // Chunks start at even offsets, so a step of two finds any tag. Only the first match is
        // changed, and as tags have equal length, nothing shifts.
        for (size_t i = 0; i + 4 <= bytes.size(); i += 2)
            if (GetLE32(&bytes[i]) == id) {
                PutLE32(&bytes[i], MakeFourCC(to[0], to[1], to[2], to[3]));
                return bytes;
            }
        ADD_FAILURE() << from;
        return bytes;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"no index", replaceTag("idx1", "JUNK")},
        {"no main header", replaceTag("avih", "JUNK")},
        {"no stream format", replaceTag("strf", "JUNK")},
        {"no movie list", replaceTag("movi", "junk")},
        {"not RIFF", replaceTag("RIFF", "RIFX")},
        {"not AVI", replaceTag("AVI ", "WAVE")},
        {"empty file", {}},
    };
    for (const auto& c : cases) {
        AviReader reader;
        std::string error;
        EXPECT_FALSE(reader.Open(Save("bad.avi", c.bytes).string(), &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    AviReader reader;
    EXPECT_FALSE(reader.Open((dir / "none.avi").string()));
    EXPECT_FALSE(reader.Open(dir.string()));
}

}  // namespace
