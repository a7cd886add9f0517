// The exported pictures: numbering, removal of what is no longer published, whole files only.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "netserver/web/WebPictures.h"
#include "platform/media/Jpeg.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/TempFolder.h"

namespace fs = std::filesystem;

namespace {
Frame Filled(int width, int height, uint8_t seed) {
    Frame f(width, height);
    for (size_t i = 0; i < f.data.size(); ++i) f.data[i] = static_cast<uint8_t>(seed + i / 97);
    return f;
}

// The picture's size, or 0 x 0 when the file is missing or no whole JPEG.
std::pair<int, int> PictureSize(const fs::path& path) {
    const std::string bytes = ReadText(path);
    Frame decoded;
    JpegDecoder decoder;
    if (bytes.empty() ||
        !decoder.Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), decoded))
        return {0, 0};
    return {decoded.width, decoded.height};
}

class WebPictures : public ::testing::Test {
protected:
    void SetUp() override { home = temp.Path(); }

    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(home)) names.insert(e.path().filename().string());
        return names;
    }
    void Touch(const std::string& name) { std::ofstream(home / name) << "old"; }

    TempFolder temp{"kv-webpictures"};
    fs::path home;
};

TEST_F(WebPictures, PicturesAreNumberedInOrderAndOthersRemoved) {
    for (const char* name : {"camera1.jpg", "camera3.jpg", "camera16.jpg", "camera17.jpg", "default.htm"})
        Touch(name);
    const std::vector<Frame> pictures = {Filled(40, 30, 1), Filled(64, 48, 2)};
    EXPECT_EQ(ExportWebPictures(home.string(), pictures), 2);
    EXPECT_EQ(PictureSize(home / "camera1.jpg"), std::make_pair(40, 30));
    EXPECT_EQ(PictureSize(home / "camera2.jpg"), std::make_pair(64, 48));
    // Numbers above the count are never served stale; files that are not pictures stay.
    EXPECT_EQ(Names(), (std::set<std::string>{"camera1.jpg", "camera2.jpg", "camera17.jpg", "default.htm"}));

    // A camera without a picture this time keeps its number, but its old picture goes.
    EXPECT_EQ(ExportWebPictures(home.string(), {Frame(), Filled(64, 48, 3)}), 1);
    EXPECT_FALSE(fs::exists(home / "camera1.jpg"));
    EXPECT_EQ(PictureSize(home / "camera2.jpg"), std::make_pair(64, 48));

    // Nothing published: nothing left.
    EXPECT_EQ(ExportWebPictures(home.string(), {}), 0);
    EXPECT_EQ(Names(), (std::set<std::string>{"camera17.jpg", "default.htm"}));
}

TEST_F(WebPictures, NoMoreThanSixteenAndRemovalFromAnyCount) {
    std::vector<Frame> pictures(18, Filled(8, 8, 5));
    EXPECT_EQ(ExportWebPictures(home.string(), pictures), 16);
    EXPECT_TRUE(fs::exists(home / "camera16.jpg"));
    EXPECT_FALSE(fs::exists(home / "camera17.jpg"));

    RemoveWebPictures(home.string(), 14);
    EXPECT_TRUE(fs::exists(home / "camera14.jpg"));
    EXPECT_FALSE(fs::exists(home / "camera15.jpg"));
    RemoveWebPictures(home.string());
    EXPECT_TRUE(Names().empty());
}

TEST_F(WebPictures, AFolderThatCannotTakeThemWritesNothing) {
    EXPECT_EQ(ExportWebPictures((home / "missing").string(), {Filled(8, 8, 1)}), 0);
    EXPECT_EQ(ExportWebPictures("", {Filled(8, 8, 1)}), 0);
    EXPECT_FALSE(fs::exists(home / "missing"));
}

// A reader never gets part of a picture while the export rewrites it.
TEST_F(WebPictures, AReaderAlwaysGetsAWholePicture) {
    const std::vector<Frame> small = {Filled(32, 24, 1)}, large = {Filled(320, 240, 9)};
    ASSERT_EQ(ExportWebPictures(home.string(), small), 1);
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0}, broken{0};
    std::thread reader([&] {
        while (!stop) {
            std::ifstream in(home / "camera1.jpg", std::ios::binary);
            if (!in) {  // the file is replaced, never missing for a moment
                ++broken;
                continue;
            }
            std::stringstream ss;
            ss << in.rdbuf();
            const std::string bytes = ss.str();
            Frame decoded;
            JpegDecoder decoder;
            if (!decoder.Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), decoded))
                ++broken;
            ++reads;
        }
    });
    for (int i = 0; i < 200; ++i) ExportWebPictures(home.string(), i % 2 ? small : large);
    stop = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(broken.load(), 0);
    EXPECT_EQ(Names(), std::set<std::string>{"camera1.jpg"});  // no temporary file left behind
}

TEST(WebPicturePeriod, RateIsBoundedToOneToFivePicturesASecond) {
    const std::pair<int, int> cases[] = {{1, 1000}, {3, 333},   {5, 200},  // 1000 / fps, whole milliseconds
                                         {0, 1000}, {-2, 1000}, {6, 200}, {INT_MAX, 200}};
    for (auto [fps, ms] : cases) EXPECT_EQ(WebPicturePeriodMs(fps), ms) << fps;
}
}  // namespace
