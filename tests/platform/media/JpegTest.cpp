/*
 * Checks JPEG encoding, decoding and saving by passing synthetic frames through them and measuring
 * the pixels or bytes that come out. Most tests start from one asymmetric pattern, turn it into
 * JPEG bytes and compare the decoded frame by mean difference, since the compression is lossy.
 * Exact comparison is kept for what must not vary: two encoding routes, untouched targets and
 * files already saved. Damaged input is derived from a good picture or seeded noise, so each run
 * sees the same bytes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <vector>

#include "platform/media/Jpeg.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Blue across, green down from the top, a red square: no two halves alike, so a flipped or
// mirrored picture cannot pass for the original.
Frame Pattern(int w, int h) {
    Frame f(w, h);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = f.TopRow(y);
        for (int x = 0; x < w; ++x) {
            // Strict bounds on integer quotients: at 320 x 240 the square covers x 41 to 105 and y
            // 31 to 79. At 1 x 1 it vanishes, because x > 0 never holds.
            const bool square = x > w / 8 && x < w / 3 && y > h / 8 && y < h / 3;
            row[3 * x] = static_cast<uint8_t>(255 * x / w);
            row[3 * x + 1] = static_cast<uint8_t>(255 * y / h);
            row[3 * x + 2] = square ? 230 : 20;
        }
    }
    return f;
}

// Averages over colour bytes, not pixels, so a change in one channel counts for a third. Rows are
// matched from the top through TopRow. The size comes from `a`, which must have pixels, and `b`
// must be at least as large.
double MeanAbsDiff(const Frame& a, const Frame& b) {
    double sum = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width * 3; ++x) sum += std::abs(int(a.TopRow(y)[x]) - int(b.TopRow(y)[x]));
    return sum / (double(a.width) * a.height * 3);
}

Frame Flipped(const Frame& f) {
    Frame out(f.width, f.height);
    for (int y = 0; y < f.height; ++y) std::copy_n(f.TopRow(y), f.width * 3, out.TopRow(f.height - 1 - y));
    return out;
}

// A failure is recorded but does not stop the caller, which then gets whatever is in `out`:
// gtest's ASSERT macros cannot be used in a function that returns a value.
std::vector<uint8_t> Encode(const Frame& f, int quality) {
    JpegEncoder enc;
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(enc.Encode(f, quality, out, &error)) << error;
    return out;
}

TEST(Jpeg, RoundTripKeepsThePictureTheRightWayUp) {
    const Frame src = Pattern(320, 240);
    for (int quality : {100, 75}) {
        const auto jpeg = Encode(src, quality);
        Frame back;
        JpegDecoder dec;
        std::string error;
        ASSERT_TRUE(dec.Decode(jpeg.data(), jpeg.size(), back, &error)) << error;
        ASSERT_EQ(back.width, 320);
        ASSERT_EQ(back.height, 240);
        EXPECT_LT(MeanAbsDiff(src, back), quality == 100 ? 1.5 : 4.0) << "quality " << quality;
        // Turning the pattern over shifts green by 127.5 on average, about 42.5 over three
        // channels, and the moved red square adds about 6. An upright result therefore lies near
        // 48, above the limit, while an upside down one would fall near 0.
        EXPECT_GT(MeanAbsDiff(Flipped(src), back), 40.0) << "the picture came back upside down";
    }
}

TEST(Jpeg, EncoderRefusesAnEmptyFrame) {
    JpegEncoder enc;
    // Filled beforehand, so the check for empty output shows that a refusal clears old bytes.
    std::vector<uint8_t> out{1, 2, 3};
    std::string error;
    EXPECT_FALSE(enc.Encode(Frame(), 90, out, &error));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(error.empty());
}

// A picture whose header claims `w` x `h`: the real picture with its frame header rewritten.
std::vector<uint8_t> ClaimingSize(std::vector<uint8_t> jpeg, uint16_t w, uint16_t h) {
    // After the two marker bytes (C0 baseline, C2 progressive) come two bytes of length and one of
    // precision, so height starts at i + 5 and width at i + 7, high byte first: 60000 is written
    // as 234, 96. The loop bound keeps i + 8 inside the picture.
    for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = uint8_t(h >> 8), jpeg[i + 6] = uint8_t(h);
            jpeg[i + 7] = uint8_t(w >> 8), jpeg[i + 8] = uint8_t(w);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// A picture whose rows lie anywhere (some read from elsewhere) makes the bytes the same picture in
// one block makes, at every quality (both transforms) and for sizes that cut the 16 x 16 blocks.
TEST(Jpeg, RowsFromAnywhereMakeTheBytesOfThePictureInOneBlock) {
    const struct { int w, h; } sizes[] = {{1, 1}, {17, 9}, {64, 48}, {333, 241}};
    JpegEncoder oneBlock, rowByRow;  // each reused, as a recording reuses its encoder
    for (const auto& s : sizes)
        for (int quality : {1, 50, 90, 96, 100}) {
            SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " at " << quality);
            const Frame frame = Pattern(s.w, s.h);
            // The same rows, each in a place of its own, the top one first.
            std::vector<std::vector<uint8_t>> apart;
            // These pointers own nothing: `apart` holds the pixels and must stay alive and
            // unchanged until the encoding is done.
            std::vector<const uint8_t*> rows;
            for (int y = 0; y < s.h; ++y) apart.emplace_back(frame.TopRow(y), frame.TopRow(y) + s.w * 3);
            for (const auto& row : apart) rows.push_back(row.data());
            std::span<const uint8_t> whole, scattered;
            std::string error;
            ASSERT_TRUE(
                oneBlock.EncodeRows(frame.data.data(), s.w, s.h, frame.stride, quality, whole, &error))
                << error;
            // The view gives only the size. Its pixel pointer is null and its step 0, so the rows
            // can be found only through the pointer list, top row first.
            ASSERT_TRUE(rowByRow.EncodeRows({ConstBgrView{nullptr, s.w, s.h, 0}, rows.data()}, quality,
                                            scattered, &error))
                << error;
            EXPECT_TRUE(std::equal(whole.begin(), whole.end(), scattered.begin(), scattered.end()));
        }
}

TEST(Jpeg, DamagedPicturesAreRefused) {
    const auto good = Encode(Pattern(160, 120), 90);
    std::mt19937 rng(7);
    std::vector<uint8_t> noise(4000);
    for (auto& b : noise) b = uint8_t(rng());
    std::vector<uint8_t> noiseAfterMarker = noise;
    // A valid start marker takes the noise past a check of the first two bytes alone.
    noiseAfterMarker[0] = 0xFF, noiseAfterMarker[1] = 0xD8;

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"start marker only", {0xFF, 0xD8}},
        {"random bytes", noise},
        {"random bytes after a start marker", noiseAfterMarker},
        {"truncated in the headers", {good.begin(), good.begin() + 100}},
        {"truncated in the picture data", {good.begin(), good.begin() + long(good.size() / 2)}},
        {"truncated before the end marker", {good.begin(), good.end() - 2}},
        {"claims 60000 x 60000", ClaimingSize(good, 60000, 60000)},
        {"claims 0 x 0", ClaimingSize(good, 0, 0)},
    };
    // One decoder takes all the cases in turn, so each refusal also has to hold after the failures
    // before it.
    JpegDecoder dec;
    for (const auto& c : cases) {
        // Starts with pixels, so Empty() below proves that a failed Decode drops them. DecodeInto
        // has the opposite rule: its target keeps every byte.
        Frame out(8, 8);
        std::string error;
        EXPECT_FALSE(dec.Decode(c.bytes.data(), c.bytes.size(), out, &error)) << c.name;
        EXPECT_TRUE(out.Empty()) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;

        Frame target = Pattern(320, 240);
        const Frame before = target;
        EXPECT_FALSE(dec.DecodeInto(c.bytes.data(), c.bytes.size(), target, &error)) << c.name;
        EXPECT_EQ(target.data, before.data) << c.name << ": a refused picture changed the target";
    }
}

TEST(Jpeg, DecodeIntoKeepsTheTargetSize) {
    JpegDecoder dec;
    std::string error;

    // Larger than the target: refused, target untouched.
    const auto large = Encode(Pattern(640, 480), 90);
    Frame target = Pattern(320, 240);
    const Frame before = target;
    EXPECT_FALSE(dec.DecodeInto(large.data(), large.size(), target, &error));
    EXPECT_NE(error.find("larger"), std::string::npos) << error;
    EXPECT_EQ(target.data, before.data);

    // Taller only: refused as well.
    const auto tall = Encode(Pattern(320, 248), 90);
    EXPECT_FALSE(dec.DecodeInto(tall.data(), tall.size(), target, &error));

    // Smaller: top-left corner, the rest black.
    const Frame small = Pattern(160, 120);
    const auto jpeg = Encode(small, 100);
    ASSERT_TRUE(dec.DecodeInto(jpeg.data(), jpeg.size(), target, &error)) << error;
    ASSERT_EQ(target.width, 320);
    Frame corner(160, 120);
    for (int y = 0; y < 120; ++y) std::copy_n(target.TopRow(y), 160 * 3, corner.TopRow(y));
    EXPECT_LT(MeanAbsDiff(small, corner), 2.0);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            if (x >= 160 || y >= 120) {
                // The target still held the larger pattern, whose red is at least 20 everywhere,
                // so any pixel not cleared shows up. The OR is 0 only when all three channels are.
                const uint8_t* p = target.TopRow(y) + 3 * x;
                ASSERT_EQ(p[0] | p[1] | p[2], 0) << "at " << x << "," << y;
            }
}

TEST(Jpeg, SaveJpegFileWritesADecodablePicture) {
    const TempFolder folder("kv-jpeg");
    const fs::path dir = folder.Path();
    fs::create_directories(dir);
    const Frame src = Pattern(320, 240);
    const std::string path = (dir / "1-20240305-070809.jpg").string();
    std::string error;
    ASSERT_TRUE(SaveJpegFile(path, src, 100, &error)) << error;
    const std::vector<uint8_t> bytes = ReadBytes(path);
    Frame back;
    JpegDecoder dec;
    ASSERT_TRUE(dec.Decode(bytes.data(), bytes.size(), back, &error)) << error;
    EXPECT_LT(MeanAbsDiff(src, back), 1.5);
    // Nothing but the picture is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // The subfolder does not exist, so the save must fail with a message.
    EXPECT_FALSE(SaveJpegFile((dir / "missing" / "x.jpg").string(), src, 100, &error));
    EXPECT_FALSE(error.empty());
}

// Snapshots are new files: a name taken (the clock went back, two in one second) gives NAME-1.jpg,
// and the picture already there stays as it was.
TEST(Jpeg, SaveNewJpegFileNeverReplacesAPicture) {
    const TempFolder folder("kv-jpeg");
    const fs::path dir = folder.Path();
    const std::string name = (dir / "1-20240305-070809.jpg").string();
    auto bytesOf = [](const std::string& path) { return ReadBytes(path); };
    const struct {
        int width;
        const char* written;
    } cases[] = {
        {320, "1-20240305-070809.jpg"}, {160, "1-20240305-070809-1.jpg"}, {80, "1-20240305-070809-2.jpg"}};
    std::vector<std::pair<std::string, std::vector<uint8_t>>> saved;
    for (const auto& c : cases) {
        // Goes in as the wanted name and comes back as the one used. Each round asks for the same
        // name again, so the third has to pass over both the plain name and -1.
        std::string path = name;
        std::string error;
        ASSERT_TRUE(SaveNewJpegFile(path, Pattern(c.width, c.width * 3 / 4), 90, &error)) << error;
        EXPECT_EQ(path, (dir / c.written).string());
        saved.emplace_back(path, bytesOf(path));
    }
    // Compared only after the last save, so a later picture overwriting an earlier one is caught;
    // the differing widths keep the pictures from being identical.
    for (const auto& [path, bytes] : saved) EXPECT_EQ(bytesOf(path), bytes) << path << " kept its picture";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3)
        << "no temporary file stays";

    std::string missing = (dir / "missing" / "x.jpg").string();
    std::string error;
    EXPECT_FALSE(SaveNewJpegFile(missing, Pattern(16, 16), 90, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
