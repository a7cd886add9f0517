/*
 * Checks how a camera picture becomes a saved snapshot: the name and path built from slot, style
 * and time, the scaled and captioned picture, and the JPEG written under a name still free.
 * Picture tests pass a QImage through MakeSnapshot; those about files save with SaveSnapshotFile
 * and often decode the result, so they judge what landed on disk. The fixture starts the Qt
 * application first, then gives each test a folder and one caption painter. A last test converts
 * between Frame and QImage, where row order and channel order both matter.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/CameraData.h"
#include "core/GeneralData.h"
#include "core/HelperFunc.h"
#include "engine/snapshot/Caption.h"
#include "engine/snapshot/FramePicture.h"
#include "engine/snapshot/Snapshot.h"
#include "platform/media/Jpeg.h"
#include "tests/engine/GuiTestApp.h"
#include "tests/kit/CivilTime.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/TempFolder.h"

namespace fs = std::filesystem;

namespace {
TEST(SnapshotName, FollowsTheNameStyle) {
    // Slots count from zero and names from one, so slot 2 gives "3-". The style is matched with
    // its case: "MMDD-HHMMSS" drops the year, while the lower-case form of it is not recognised.
    // An empty style is treated like an unknown one.
    const struct {
        int slot;
        const char* style;
        std::tm time;
        const char* name;
    } cases[] = {
        {2, "YYMMDD-HHMMSS", CivilTime(2024, 3, 5, 7, 8, 9), "3-20240305-070809.jpg"},
        {2, "Lookwright-YYMMDD-HHMMSS", CivilTime(2024, 3, 5, 7, 8, 9), "3-Lookwright-20240305-070809.jpg"},
        {0, "MMDD-HHMMSS", CivilTime(2024, 12, 31, 23, 59, 58), "1-1231-235958.jpg"},
        {15, "", CivilTime(1999, 1, 2, 0, 0, 0), "16-19990102-000000.jpg"},
        {4, "mmdd-hhmmss", CivilTime(2024, 3, 5, 7, 8, 9),
         "5-20240305-070809.jpg"},  // unknown: the first style
    };
    for (const auto& c : cases) EXPECT_EQ(SnapshotFileName(c.slot, c.style, c.time), c.name);
}

// A snapshot goes into the folder asked for, else into the settings' snapshot folder, with one
// slash between folder and name; a time that has no local time names none.
TEST(SnapshotName, GoesIntoTheFolderAskedForOrTheSnapshotFolder) {
    CGeneralData general;
    general.m_strSnapNameFormat = "MMDD-HHMMSS";
    const int64_t now = 1'700'000'000;
    std::tm local{};
    ASSERT_TRUE(CHelperFunc::LocalTime(now, local));
    const std::string name = SnapshotFileName(3, "MMDD-HHMMSS", local);
    const struct {
        const char* name;
        std::string snapshotFolder, folder;
        int64_t now;
        std::string path;
    } cases[] = {
        {"the snapshot folder", "/snaps", "", now, "/snaps/" + name},
        {"the snapshot folder with its slash", "/snaps/", "", now, "/snaps/" + name},
        {"a folder asked for", "/snaps", "/test", now, "/test/" + name},
        {"a folder asked for with its slash", "/snaps", "/test/", now, "/test/" + name},
        {"no folder at all", "", "", now, name},
        {"a time without a local time", "/snaps", "", INT64_MAX, ""},
    };
    // One settings object serves all rows and only its folder changes. INT64_MAX is the failing
    // row: its year does not fit a std::tm, and the result is an empty path rather than a bare
    // folder.
    for (const auto& c : cases) {
        general.m_strSnapshotFolder = c.snapshotFolder;
        EXPECT_EQ(SnapshotFilePath(3, general, c.folder, c.now), c.path) << c.name;
    }
}

class SnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        GuiApp();
        dir = temp.Path();
        fs::create_directories(dir);
    }

    CaptionPainter caption;  // kept from snapshot to snapshot, as the hub keeps its own

    static QImage Gray(int w, int h) {
        QImage picture(w, h, QImage::Format_BGR888);
        picture.fill(QColor(128, 128, 128));
        return picture;
    }
    // A failed decode is reported but still returns a frame, since a fatal assertion cannot be
    // used in a function that returns a value. Check the size before reading rows from it.
    static Frame Decode(const fs::path& path) {
        std::vector<uint8_t> bytes = ReadBytes(path);
        Frame frame;
        JpegDecoder decoder;
        std::string error;
        EXPECT_TRUE(decoder.Decode(bytes.data(), bytes.size(), frame, &error)) << error;
        return frame;
    }
    // Pixels are stored blue, green, red, so p[2] is red and the colour looked for is red 96,
    // green 16, blue 16. The margin of 12 in each channel absorbs the JPEG's loss and still keeps
    // out the grey of 128.
    static bool NearBox(const Frame& frame, int x, int yFromTop) {
        const uint8_t* p = frame.TopRow(yFromTop) + 3 * x;
        return std::abs(p[2] - 0x60) <= 12 && std::abs(p[1] - 0x10) <= 12 && std::abs(p[0] - 0x10) <= 12;
    }

    TempFolder temp{"kv-snapshot"};
    fs::path dir;
};

TEST_F(SnapshotTest, SavedAtTheSnapshotSizeWithTheCaptionLaidOutInIt) {
    // Settings 0 to 3 pick the sizes; 4 and -1 lie outside and fall back to 160 x 120.
    const struct {
        int setting;
        int width, height;
    } cases[] = {{0, 160, 120}, {1, 320, 240}, {2, 480, 360}, {3, 640, 480}, {4, 160, 120}, {-1, 160, 120}};
    // The two captures have different shapes, 4:3 and 11:9, yet each setting must give the same
    // size from both.
    for (QSize capture : {QSize(320, 240), QSize(176, 144)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.setting) + " from " + std::to_string(capture.width()));
            CCameraData cam;
            cam.m_nSnapSize = c.setting;
            cam.m_bShowName = 0;
            cam.m_bShowMessage = 1;
            cam.m_strCaptionMessage = "Hi";
            cam.m_nMessagePos = 2;  // top right of the snapshot, not of the capture
            cam.m_bShowDate = cam.m_bShowTime = 0;
            const QImage shot = MakeSnapshot(Gray(capture.width(), capture.height()), cam, 0, caption);
            // Each pair of setting and capture gets its own file. With a shared name the second
            // save would move to a numbered one and Decode would read the first picture again.
            const fs::path path =
                dir / ("shot" + std::to_string(c.setting) + "-" + std::to_string(capture.width()) + ".jpg");
            std::string error;
            ASSERT_TRUE(SaveSnapshotFile(path.string(), shot, &error)) << error;
            const Frame saved = Decode(path);
            EXPECT_EQ(saved.width, c.width);
            EXPECT_EQ(saved.height, c.height);
            // The probe sits two pixels from the right edge of the snapshot: x = 638 for setting
            // 3. A caption placed there by the coordinates of a 320-wide capture would miss it.
            EXPECT_TRUE(NearBox(saved, c.width - 2, 1)) << "the caption's box";
            EXPECT_FALSE(NearBox(saved, 1, 1)) << "the top left stays plain";
        }
    }
}

// The hub's one painter captions every snapshot and published picture of every camera, second
// after second: the glyphs of a font are made once, and each picture is the one a fresh painter
// draws.
TEST_F(SnapshotTest, AKeptCaptionPainterMakesTheGlyphsOnceAndDrawsWhatAFreshOneDraws) {
    QImage picture(320, 240, QImage::Format_BGR888);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    CCameraData front, yard;
    front.m_strName = "Front 1";
    yard.m_strName = "Yard 2";
    yard.m_bShowMessage = 1;
    yard.m_strCaptionMessage = "Gate";
    yard.m_nMessagePos = 8;
    yard.m_nBkStyle = 1;
    for (CCameraData* cam : {&front, &yard}) cam->m_bShowName = cam->m_bShowDate = cam->m_bShowTime = 1;
    constexpr int64_t kStart = 1709622489;
    uint64_t warmedAtFirst = 0;
    for (int64_t now = kStart; now < kStart + 4; ++now) {
        // The two cameras take turns on the kept painter with different text and position, so
        // anything left over from one caption would show up in the other's picture.
        for (const CCameraData* cam : {&front, &yard}) {
            SCOPED_TRACE(cam->m_strName + " at " + std::to_string(now - kStart));
            CaptionPainter fresh;
            EXPECT_EQ(MakeSnapshot(picture, *cam, now, caption), MakeSnapshot(picture, *cam, now, fresh));
        }
        if (now == kStart) warmedAtFirst = caption.GlyphsWarmed();
    }
    EXPECT_GT(warmedAtFirst, 0u);
    EXPECT_EQ(caption.GlyphsWarmed(), warmedAtFirst) << "glyphs made again for a later picture";
}

TEST_F(SnapshotTest, TheSnapshotKeepsThePictureTheRightWayUp) {
    // Upper half white, lower half black; no caption to draw.
    QImage picture(320, 240, QImage::Format_BGR888);
    picture.fill(Qt::black);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 320; ++x) picture.setPixelColor(x, y, Qt::white);
    CCameraData cam;
    cam.m_bShowName = cam.m_bShowDate = cam.m_bShowTime = 0;
    // Setting 3 doubles the height, so the edge at row 120 lands near row 240, and rows 10 and 470
    // are well inside the white and the black.
    cam.m_nSnapSize = 3;
    const fs::path path = dir / "upright.jpg";
    ASSERT_TRUE(SaveSnapshotFile(path.string(), MakeSnapshot(picture, cam, 0, caption)));
    const Frame saved = Decode(path);
    ASSERT_EQ(saved.height, 480);
    EXPECT_GT(saved.TopRow(10)[100], 240);
    EXPECT_LT(saved.TopRow(470)[100], 15);
}

// Scaled bicubically: an edge between two greys overshoots on both sides, which bilinear
// filtering never does.
TEST_F(SnapshotTest, TheSnapshotIsScaledBicubically) {
    QImage picture(80, 60, QImage::Format_BGR888);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            picture.setPixelColor(x, y, x < 40 ? QColor(64, 64, 64) : QColor(192, 192, 192));
    CCameraData cam;
    cam.m_bShowName = cam.m_bShowDate = cam.m_bShowTime = 0;
    cam.m_nSnapSize = 3;  // 640 x 480, eight times wider
    const QImage shot = MakeSnapshot(picture, cam, 0, caption);
    ASSERT_EQ(shot.width(), 640);
    int low = 255, high = 0;
    for (int x = 0; x < 640; ++x) {
        // Read from the picture in memory, not from a file: JPEG coding makes ripples of its own
        // at a sharp edge and could pass for the overshoot.
        const int v = qGray(shot.pixel(x, 240));
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_LT(low, 62);
    EXPECT_GT(high, 194);
}

// A snapshot is a new file: whatever holds its name (a picture of a repeated second, a folder, a
// link) stays, and the snapshot takes the first free numbered name.
TEST_F(SnapshotTest, ATakenNameGivesTheNextFreeOneAndLeavesWhatIsThere) {
    const QImage shot = Gray(160, 120);
    std::ofstream(dir / "1-20240305-070809.jpg") << "older picture";
    fs::create_directory(dir / "2-20240305-070809.jpg");
    std::ofstream(dir / "elsewhere") << "keep";
    // Opening this name for writing would follow the link and overwrite the file behind it; the
    // check on "keep" below would catch that.
    fs::create_symlink(dir / "elsewhere", dir / "3-20240305-070809.jpg");
    const struct {
        const char* name;
        const char* saved;
    } cases[] = {
        {"1-20240305-070809.jpg", "1-20240305-070809-1.jpg"},
        {"1-20240305-070809.jpg", "1-20240305-070809-2.jpg"},
        {"2-20240305-070809.jpg", "2-20240305-070809-1.jpg"},
        {"3-20240305-070809.jpg", "3-20240305-070809-1.jpg"},
        {"4-20240305-070809.jpg", "4-20240305-070809.jpg"},
    };
    // The rows build on each other: the first save takes the number 1, so the same name asked for
    // again gets the number 2. The last name is free and is used unchanged.
    for (const auto& c : cases) {
        std::string saved, error;
        ASSERT_TRUE(SaveSnapshotFile((dir / c.name).string(), shot, &error, &saved)) << c.name << error;
        EXPECT_EQ(saved, (dir / c.saved).string());
        EXPECT_EQ(Decode(saved).width, 160) << c.saved;
    }
    auto text = [](const fs::path& path) { return ReadText(path); };
    EXPECT_EQ(text(dir / "1-20240305-070809.jpg"), "older picture");
    EXPECT_EQ(text(dir / "elsewhere"), "keep");
    EXPECT_TRUE(fs::is_directory(dir / "2-20240305-070809.jpg"));
    EXPECT_TRUE(fs::is_empty(dir / "2-20240305-070809.jpg"));
}

TEST_F(SnapshotTest, AFileThatCannotBeWrittenFailsAndLeavesNothing) {
    const QImage shot = Gray(160, 120);
    std::ofstream(dir / "plain-file") << "x";
    // One parent folder is absent, the other is a regular file. Neither is repaired: the save
    // fails with a message and the absent folder is not created.
    for (const fs::path& path : {dir / "missing" / "shot.jpg", dir / "plain-file" / "shot.jpg"}) {
        SCOPED_TRACE(path.string());
        std::string error;
        EXPECT_FALSE(SaveSnapshotFile(path.string(), shot, &error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(fs::exists(dir / "missing"));
    EXPECT_TRUE(fs::is_directory(dir));
    std::string error;
    // A null picture fails without leaving a file, and MakeSnapshot hands null back for null
    // instead of a blank picture with a caption.
    EXPECT_FALSE(SaveSnapshotFile((dir / "none.jpg").string(), QImage(), &error));
    EXPECT_FALSE(fs::exists(dir / "none.jpg"));
    EXPECT_TRUE(MakeSnapshot(QImage(), CCameraData(), 0, caption).isNull());
}

TEST(FramePicture, RoundTripKeepsRowsAndColours) {
    // StoredRow counts rows from the bottom, TopRow from the top. Byte 8 is 2 * 3 + 2, the red of
    // the third pixel, and byte 0 is the blue of the first.
    Frame frame(3, 2);
    frame.StoredRow(0)[0] = 10;  // bottom left, blue
    frame.TopRow(0)[8] = 200;    // top right, red
    const QImage picture = PictureOfFrame(frame);
    ASSERT_EQ(picture.size(), QSize(3, 2));
    EXPECT_EQ(picture.pixelColor(0, 1), QColor(0, 0, 10));
    EXPECT_EQ(picture.pixelColor(2, 0), QColor(200, 0, 0));
    EXPECT_EQ(FrameOfPicture(picture).data, frame.data);
    // Other formats are converted.
    QImage argb(1, 1, QImage::Format_ARGB32);
    argb.setPixelColor(0, 0, QColor(1, 2, 3));
    const Frame one = FrameOfPicture(argb);
    // One pixel gives exactly three bytes: the alpha is dropped and the row is not padded to four.
    ASSERT_EQ(one.data.size(), 3u);
    EXPECT_EQ(one.data[0], 3);
    EXPECT_EQ(one.data[2], 1);
    EXPECT_TRUE(PictureOfFrame(Frame()).isNull());
    EXPECT_TRUE(FrameOfPicture(QImage()).Empty());
}
}  // namespace
