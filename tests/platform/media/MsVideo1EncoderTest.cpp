#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "platform/media/CompressorTable.h"
#include "platform/media/CpuForms.h"
#include "platform/media/FourCC.h"
#include "platform/media/Frame.h"
#include "platform/media/MsVideo1Encoder.h"
#include "platform/media/RiffBytes.h"
#include "platform/media/VideoEncoder.h"
#include "tests/platform/media/LibavMsVideo1Decoder.h"

namespace {

std::string SizeText(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// The top left w x h of a camera-like scene: colour gradients, a bright square with hard edges,
// fine stripes and sensor noise, so a block row or column out of place shows.
Frame CameraPicture(int w, int h) {
    Frame f(w, h);
    std::mt19937 rng(5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = f.TopRow(y) + 3 * x;
            const int noise = int(rng() % 7) - 3;
            const bool square = x >= 2 && x < 100 && y >= 50 && y < 130;
            const bool stripe = x >= 150 && x < 220 && (x / 2) % 2 == 0;
            p[0] = uint8_t(std::clamp(x / 2 + noise, 0, 255));
            p[1] = uint8_t(std::clamp((square ? 230 : y / 2) + noise, 0, 255));
            p[2] = uint8_t(std::clamp((stripe ? 200 : 40) + noise, 0, 255));
        }
    return f;
}

// The colour a decoder shows for an 8-bit one: the nearest RGB555 level of each channel, widened.
uint8_t Rounded(uint8_t v) {
    uint8_t best = 0;
    for (unsigned level = 0; level < 32; ++level) {
        const uint8_t shown = LibavMsVideo1Decoder::Widen(level);
        if (std::abs(shown - v) < std::abs(best - v)) best = shown;
    }
    return best;
}

// Compresses `f`, checks the plain code gives the same bytes, and decodes it with libavcodec.
std::vector<uint8_t> EncodeAndDecode(const Frame& f, std::vector<uint8_t>* packet = nullptr) {
    std::vector<uint8_t> fast, plain, decoded;
    EncodeMsVideo1(f.data.data(), f.width, f.height, size_t(f.stride), fast);
    EncodeMsVideo1Plain(f.data.data(), f.width, f.height, size_t(f.stride), plain);
    EXPECT_EQ(fast, plain) << "the vector code and the plain code disagree at "
                           << SizeText(f.width, f.height);
    LibavMsVideo1Decoder decoder(f.width, f.height);
    EXPECT_TRUE(decoder.Ok());
    EXPECT_TRUE(decoder.Decode(fast, decoded)) << SizeText(f.width, f.height);
    if (packet) *packet = fast;
    return decoded;
}

// How many coded pixels of the decoded picture differ from the source's RGB555 rounding.
int PixelsOffRounding(const Frame& f, const std::vector<uint8_t>& decoded) {
    int off = 0;
    for (int y = 0; y < f.height / 4 * 4; ++y)
        for (int x = 0; x < f.width / 4 * 4; ++x)
            for (int c = 0; c < 3; ++c)
                if (decoded[(size_t(y) * size_t(f.width) + size_t(x)) * 3 + size_t(c)] !=
                    Rounded(f.TopRow(y)[3 * x + c])) {
                    ++off;
                    c = 3;
                }
    return off;
}

TEST(MsVideo1Encoder, EverySizeDecodesCloseToItsSource) {
    // Whole blocks, sizes that leave columns or rows uncoded, single blocks and single block rows.
    const struct {
        int w, h;
    } sizes[] = {{320, 240}, {322, 242}, {321, 243}, {323, 241}, {176, 144}, {640, 480},
                 {4, 4},     {5, 7},     {7, 5},     {8, 8},     {64, 4},    {4, 64}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(SizeText(s.w, s.h));
        const Frame f = CameraPicture(s.w, s.h);
        std::vector<uint8_t> packet;
        const std::vector<uint8_t> decoded = EncodeAndDecode(f, &packet);
        ASSERT_EQ(decoded.size(), size_t(s.w) * size_t(s.h) * 3);
        // About 39 dB where the blocks sit right; one row out of place drops it to 32 dB.
        EXPECT_GE(CodedAreaPsnr(f.data.data(), size_t(f.stride), decoded, s.w, s.h), 36.0);
        // Every block costs 2 to 18 bytes, and the frame ends with its end word.
        const size_t blocks = size_t(s.w / 4) * size_t(s.h / 4);
        EXPECT_GE(packet.size(), 2 * blocks + 2);
        EXPECT_LE(packet.size(), 18 * blocks + 2);
        EXPECT_EQ(GetLE16(&packet[packet.size() - 2]), 0);
    }
}

TEST(MsVideo1Encoder, FlatPicturesTakeOneColourABlock) {
    const struct {
        const char* name;
        uint8_t b, g, r;
        size_t blockBytes;
    } cases[] = {
        {"black", 0, 0, 0, 2},
        {"white", 255, 255, 255, 2},
        {"grey", 128, 128, 128, 2},
        {"red", 0, 0, 255, 2},
        // Red level 1 would make the one-colour word read as a skip: two equal colours stand in.
        {"red level 1", 50, 100, 8, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f(18, 9);  // 4 x 2 blocks and edges
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                uint8_t* p = f.TopRow(y) + 3 * x;
                p[0] = c.b;
                p[1] = c.g;
                p[2] = c.r;
            }
        std::vector<uint8_t> packet;
        const std::vector<uint8_t> decoded = EncodeAndDecode(f, &packet);
        ASSERT_EQ(packet.size(), 8 * c.blockBytes + 2);
        if (c.blockBytes == 2) {
            for (size_t i = 0; i < 8; ++i) EXPECT_NE(GetLE16(&packet[2 * i]) & 0x8000, 0) << "block " << i;
        }
        EXPECT_EQ(PixelsOffRounding(f, decoded), 0);
    }
}

// Two colours in any arrangement, the top right pixel of a block (the word's top flag bit) either.
TEST(MsVideo1Encoder, TwoColourPicturesDecodeExactlyUpToRounding) {
    Frame f(38, 22);
    std::mt19937 rng(9);
    for (size_t i = 0; i < f.data.size(); i += 3) {
        const bool first = rng() % 2 == 0;
        f.data[i] = first ? 20 : 240;
        f.data[i + 1] = first ? 30 : 160;
        f.data[i + 2] = first ? 120 : 20;
    }
    std::vector<uint8_t> packet;
    const std::vector<uint8_t> decoded = EncodeAndDecode(f, &packet);
    EXPECT_EQ(PixelsOffRounding(f, decoded), 0);
    EXPECT_LE(packet.size(), size_t(9 * 5) * 6 + 2) << "no block needs more than two colours";
}

// Each 2x2 quarter of a block with a pair of colours of its own: eight colours a block.
TEST(MsVideo1Encoder, QuartersWithTheirOwnColourPairsDecodeExactlyUpToRounding) {
    const uint8_t pairs[4][2][3] = {{{10, 10, 200}, {200, 200, 250}},
                                    {{250, 10, 10}, {60, 250, 90}},
                                    {{0, 120, 0}, {240, 240, 0}},
                                    {{90, 0, 90}, {250, 250, 250}}};
    Frame f(23, 13);
    std::mt19937 rng(4);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            // Quarters counted from the block's lower left: its row counts up from its lowest line.
            const int rowInBlock = 3 - y % 4;
            const int quarter = (rowInBlock / 2) * 2 + (x % 4) / 2;
            const uint8_t* colour = pairs[quarter][rng() % 2];
            std::copy(colour, colour + 3, f.TopRow(y) + 3 * x);
        }
    std::vector<uint8_t> packet;
    const std::vector<uint8_t> decoded = EncodeAndDecode(f, &packet);
    EXPECT_EQ(PixelsOffRounding(f, decoded), 0);
    EXPECT_EQ(packet.size(), size_t(5 * 3) * 18 + 2) << "every block takes eight colours";
}

TEST(MsVideo1Encoder, TheVectorCodeAgreesWithThePlainCodeOnNoise) {
    if (ChosenCpuForms().msVideo1 == CpuForm::Portable)
        GTEST_SKIP() << "no vector form runs here: nothing to hold to the plain code";
    Frame f(64, 48);
    std::mt19937 rng(17);
    for (int round = 0; round < 20; ++round) {
        // From faint noise (mostly one colour a block) to full noise (mostly eight).
        const int amplitude = 1 + round * 13;
        for (uint8_t& v : f.data)
            v = uint8_t(std::clamp(128 + int(rng() % unsigned(2 * amplitude)) - amplitude, 0, 255));
        std::vector<uint8_t> fast, plain;
        EncodeMsVideo1(f.data.data(), f.width, f.height, size_t(f.stride), fast);
        EncodeMsVideo1Plain(f.data.data(), f.width, f.height, size_t(f.stride), plain);
        EXPECT_EQ(fast, plain) << "noise amplitude " << amplitude;
    }
}

TEST(MsVideo1Encoder, RecordingsRefusePicturesSmallerThanABlockAndDeclare16BitFrames) {
    const CompressorInfo* msvc = FindCompressorByCode(MakeFourCC("MSVC"));
    ASSERT_NE(msvc, nullptr);
    const struct {
        int w, h;
        bool ok;
    } cases[] = {{3, 3, false}, {3, 240, false}, {320, 2, false}, {4, 4, true}, {322, 242, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(SizeText(c.w, c.h));
        VideoEncoder encoder;
        std::string error;
        const VideoEncoder::Status status = encoder.Open(*msvc, c.w, c.h, 10, &error);
        if (!c.ok) {
            EXPECT_EQ(status, VideoEncoder::Status::Unsupported);
            EXPECT_NE(error.find("4 x 4"), std::string::npos) << error;
            continue;
        }
        ASSERT_EQ(status, VideoEncoder::Status::Ok) << error;
        // The stream format block players read: a 16-bit bitmap of 'CRAM' frames at this size.
        const std::vector<uint8_t> block = encoder.FormatBlock();
        ASSERT_EQ(block.size(), 40u);
        EXPECT_EQ(GetLE32(&block[4]), uint32_t(c.w));
        EXPECT_EQ(GetLE32(&block[8]), uint32_t(c.h));
        EXPECT_EQ(GetLE16(&block[14]), 16);
        EXPECT_EQ(GetLE32(&block[16]), MakeFourCC("CRAM"));
        const Frame f = CameraPicture(c.w, c.h);
        int frames = 0;
        EXPECT_TRUE(encoder.Encode(f.data.data(), [&](const uint8_t*, size_t, bool keyframe) {
            ++frames;
            EXPECT_TRUE(keyframe);
        }));
        EXPECT_EQ(frames, 1);
    }
}

}  // namespace
