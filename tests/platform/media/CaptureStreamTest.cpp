/*
 * Opens libavfilter sources directly as capture streams and checks the pictures read from them,
 * with no device thread in between. A source is a format name and a url; Open also takes an output
 * size, where 0 x 0 keeps the source's own, and on failure gives no stream but a step and a text.
 * ReadFrame fills a frame owned by the caller and tells a picture from the end of the source. Rows
 * are stored bottom first, so TopRow(0) and StoredRow(0) are opposite edges of the picture. Known
 * colours and the library's own scaler serve as references.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/media/CaptureStream.h"

namespace {

// Two-colour picture: the top half one colour, the bottom half another, in the pixel format a
// camera would send.
CaptureSource TwoColourSource(int w, int h, const std::string& pixelFormat) {
    CaptureSource s;
    // With lavfi the url is the text of a filter graph, not an address.
    s.format = "lavfi";
    // Colours are written red, green, blue: 0x3060C0 fills the picture and 0xC06020 is then drawn
    // over the upper half. The format filter comes last, so it decides the pixel format that the
    // stream has to convert.
    s.url = "color=c=0x3060C0:size=" + std::to_string(w) + "x" + std::to_string(h) +
            ":rate=10,drawbox=x=0:y=0:w=iw:h=ih/2:color=0xC06020:t=fill,format=" + pixelFormat;
    return s;
}

// px points at a pixel's blue byte; green and red follow it.
void ExpectBgr(const uint8_t* px, int b, int g, int r, const std::string& where) {
    // Through YUV and back a channel moves by a few steps.
    EXPECT_NEAR(px[0], b, 6) << where;
    EXPECT_NEAR(px[1], g, 6) << where;
    EXPECT_NEAR(px[2], r, 6) << where;
}

TEST(CaptureStream, ConvertsToBottomUpBgrAtEverySize) {
    struct Case {
        int w, h;
        const char* pixelFormat;
    } cases[] = {
        {160, 120, "yuyv422"}, {320, 240, "yuv420p"}, {640, 480, "yuyv422"}, {175, 97, "yuv444p"},
        {161, 121, "rgb24"},   {100, 76, "yuyv422"},  // libswscale writes past the end of such rows
    };
    // Room behind the rows to catch writes past the end of the last one.
    constexpr size_t kGuard = 256;
    for (const Case& c : cases) {
        std::string where = std::to_string(c.w) + "x" + std::to_string(c.h) + " " + c.pixelFormat;
        CaptureOpenError error;
        auto stream = CaptureStream::Open(TwoColourSource(c.w, c.h, c.pixelFormat), 0, 0, &error);
        ASSERT_TRUE(stream) << where << ": " << error.text;
        EXPECT_EQ(stream->Width(), c.w) << where;
        EXPECT_EQ(stream->Height(), c.h) << where;

        // A frame of the right size with guard bytes behind its rows: written in place, the
        // guard untouched.
        Frame out(c.w, c.h);
        const size_t rows = out.SizeBytes();
        out.data.resize(rows + kGuard, 0xA5);
        // Taken after the resize, which may move the buffer. The same address after reading shows
        // that the frame was filled where it lay, even though its vector is longer than the rows
        // need.
        const uint8_t* storage = out.data.data();
        ASSERT_EQ(stream->ReadFrame(out), CaptureStream::Read::Picture) << where;
        ASSERT_EQ(out.width, c.w) << where;
        ASSERT_EQ(out.height, c.h) << where;
        // Rows are not padded: a width of 175 gives a stride of 525, which is no multiple of four.
        ASSERT_EQ(out.stride, c.w * 3) << where;
        EXPECT_EQ(out.data.data(), storage) << where;
        for (size_t i = rows; i < out.data.size(); ++i)
            ASSERT_EQ(out.data[i], 0xA5) << where << " guard " << i - rows;

        // Byte offset of a row's last pixel, 480 for a width of 161. The right ends are checked as
        // well as the left, so a row finished wrongly at an odd width is noticed.
        const int last = (c.w - 1) * 3;
        // The box colour 0xC06020 with its bytes in blue, green, red order.
        ExpectBgr(out.TopRow(0), 0x20, 0x60, 0xC0, where + " top left");
        ExpectBgr(out.TopRow(0) + last, 0x20, 0x60, 0xC0, where + " top right");
        ExpectBgr(out.StoredRow(0), 0xC0, 0x60, 0x30, where + " bottom left");
        ExpectBgr(out.StoredRow(0) + last, 0xC0, 0x60, 0x30, where + " bottom right");

        // A frame of another size is made to fit.
        Frame other(8, 8);
        ASSERT_EQ(stream->ReadFrame(other), CaptureStream::Read::Picture) << where;
        EXPECT_EQ(other.width, c.w) << where;
        EXPECT_EQ(other.height, c.h) << where;
        EXPECT_EQ(other.SizeBytes(), static_cast<size_t>(c.w) * c.h * 3) << where;
    }
}

TEST(CaptureStream, ScalesToAFixedOutputSize) {
    // An odd size on both sides, unlike the source's, so the stream has to scale as well as
    // convert.
    auto stream = CaptureStream::Open(TwoColourSource(320, 240, "yuyv422"), 161, 119, nullptr);
    ASSERT_TRUE(stream);
    Frame out;
    ASSERT_EQ(stream->ReadFrame(out), CaptureStream::Read::Picture);
    EXPECT_EQ(out.width, 161);
    EXPECT_EQ(out.height, 119);
    // Pixel 160 is the last of the 161 in the row.
    ExpectBgr(out.TopRow(0) + 160 * 3, 0x20, 0x60, 0xC0, "top right");
    ExpectBgr(out.StoredRow(0), 0xC0, 0x60, 0x30, "bottom left");
}

// The test pattern in each camera format comes out as the library's scaler converted it (to within
// the steps YuvToBgrTest explains: it truncates, we round).
TEST(CaptureStream, CameraFormatsLookAsTheLibraryScalerMadeThem) {
    const struct Case {
        const char* pixelFormat;
        // Largest difference allowed in any byte. The yuvj formats are full range and are held to
        // 2, the others to 3.
        int worst;
    } cases[] = {{"yuv420p", 3}, {"yuvj420p", 2}, {"yuv422p", 3}, {"yuvj422p", 2}, {"yuyv422", 3}};
    for (const Case& c : cases) {
        CaptureSource ours = SourceForDevicePath(TestPatternPath(1), 320, 240, -1);
        ours.url += std::string(",format=") + c.pixelFormat;
        // Copied after the camera format was added, so both sources go through the same loss of
        // chroma and differ only in who converts to BGR.
        CaptureSource theirs = ours;
        // Makes the filter graph do the conversion, so this stream is handed BGR pictures already.
        theirs.url += ",format=bgr24";
        auto a = CaptureStream::Open(ours, 0, 0, nullptr);
        auto b = CaptureStream::Open(theirs, 0, 0, nullptr);
        ASSERT_TRUE(a && b) << c.pixelFormat;
        Frame got, want;
        // Each stream gives its first picture, so both show the same moment of the moving pattern.
        ASSERT_EQ(a->ReadFrame(got), CaptureStream::Read::Picture) << c.pixelFormat;
        ASSERT_EQ(b->ReadFrame(want), CaptureStream::Read::Picture) << c.pixelFormat;
        // Both must be packed at the same size, or the byte by byte loop below would compare
        // different pixels or run past the shorter one.
        ASSERT_TRUE(got.IsPacked(320, 240) && want.IsPacked(320, 240)) << c.pixelFormat;
        int worst = 0;
        for (size_t i = 0; i < got.data.size(); ++i)
            worst = std::max(worst, std::abs(got.data[i] - want.data[i]));
        EXPECT_LE(worst, c.worst) << c.pixelFormat;
    }
}

TEST(CaptureStream, PicturesCarryTheirStreamTime) {
    auto stream = CaptureStream::Open(SourceForDevicePath(TestPatternPath(1), 0, 0, -1), 0, 0, nullptr);
    ASSERT_TRUE(stream);
    Frame out;
    double t0 = -1, t1 = -1;
    ASSERT_EQ(stream->ReadFrame(out, &t0), CaptureStream::Read::Picture);
    ASSERT_EQ(stream->ReadFrame(out, &t1), CaptureStream::Read::Picture);
    // Only the distance between two pictures is checked; the first time may be anything.
    EXPECT_NEAR(t1 - t0, 0.1, 1e-6);  // ten pictures a second
}

TEST(CaptureStream, TestPatternTakesTheSizeTheEnvironmentNames) {
    // The whole value has to be two numbers with x or X between them, so "1280x720p" and "
    // 1280x720" fall back to 320 x 240. So do "8x8" and "99999x720", which are well formed but
    // refused for their size.
    struct Case {
        const char* value;  // nullptr: unset
        int w, h;
    } cases[] = {
        {nullptr, 320, 240},     {"1280x720", 1280, 720}, {"64X48", 64, 48},  {"", 320, 240},
        {"1280", 320, 240},      {"1280x", 320, 240},     {"x720", 320, 240}, {"1280x720p", 320, 240},
        {" 1280x720", 320, 240}, {"-64x48", 320, 240},    {"8x8", 320, 240},  {"99999x720", 320, 240},
        {"64x48x2", 320, 240},
    };
    for (const Case& c : cases) {
        const std::string where = c.value ? c.value : "unset";
        if (c.value)
            setenv("KELVANE_TEST_CAMERAS_SIZE", c.value, 1);
        else
            unsetenv("KELVANE_TEST_CAMERAS_SIZE");
        // The size asked for is 0 x 0, which leaves room for the variable to decide.
        auto stream = CaptureStream::Open(SourceForDevicePath(TestPatternPath(1), 0, 0, -1), 0, 0, nullptr);
        // Unset before the assertions, because a failing ASSERT leaves the test at once and the
        // variable would stay set for the tests after it.
        unsetenv("KELVANE_TEST_CAMERAS_SIZE");
        ASSERT_TRUE(stream) << where;
        Frame out;
        ASSERT_EQ(stream->ReadFrame(out), CaptureStream::Read::Picture) << where;
        EXPECT_TRUE(out.IsPacked(c.w, c.h)) << where << ": " << out.width << "x" << out.height;
    }
    // A size asked for by the caller (a reopen keeps its size) wins over the variable.
    setenv("KELVANE_TEST_CAMERAS_SIZE", "1280x720", 1);
    auto stream = CaptureStream::Open(SourceForDevicePath(TestPatternPath(1), 160, 120, -1), 0, 0, nullptr);
    unsetenv("KELVANE_TEST_CAMERAS_SIZE");
    ASSERT_TRUE(stream);
    Frame out;
    ASSERT_EQ(stream->ReadFrame(out), CaptureStream::Read::Picture);
    EXPECT_TRUE(out.IsPacked(160, 120));
}

TEST(CaptureStream, EndOfSourceIsReported) {
    CaptureSource s = TwoColourSource(32, 24, "yuv420p");
    // Replaces the two-colour graph, so just the lavfi format is kept from above. At ten pictures
    // a second, 0.3 seconds make the three pictures counted below.
    s.url = "color=size=32x24:rate=10:duration=0.3";
    auto stream = CaptureStream::Open(s, 0, 0, nullptr);
    ASSERT_TRUE(stream);
    Frame out;
    int pictures = 0;
    CaptureStream::Read r;
    while ((r = stream->ReadFrame(out)) == CaptureStream::Read::Picture) ++pictures;
    EXPECT_EQ(r, CaptureStream::Read::Ended);
    EXPECT_EQ(pictures, 3);
    // The end is lasting: asking again gives the same answer, not an error or an old picture.
    EXPECT_EQ(stream->ReadFrame(out), CaptureStream::Read::Ended);
}

TEST(CaptureStream, UnopenableSourcesFailWithAReason) {
    using Step = CaptureOpenError::Step;
    // The step tells how far opening got: an unknown format stops at InputKind, an input that
    // cannot be opened at Device, and one that opens but carries only sound, as anullsrc does, at
    // VideoStream.
    struct Case {
        const char* format;
        const char* url;
        Step step;
    } cases[] = {
        {"lavfi", "nosuchsource=1", Step::Device},
        {"video4linux2", "/dev/null", Step::Device},
        {"video4linux2", "/nonexistent/video7", Step::Device},
        {"nosuchformat", "x", Step::InputKind},
        {"lavfi", "anullsrc", Step::VideoStream},
        {"lavfi", "scale=32:24", Step::Device},  // takes pictures, makes none
        // Pictures in a format that cannot be converted fail now, not at the first picture.
        {"lavfi", "color=size=32x24:rate=10,format=bgr4", Step::PictureFormat},
    };
    for (const Case& c : cases) {
        CaptureSource s;
        s.format = c.format;
        s.url = c.url;
        s.nonBlocking = true;
        // Made anew for each case, so a text left by an earlier failure cannot pass for this one's
        // reason.
        CaptureOpenError error;
        EXPECT_FALSE(CaptureStream::Open(s, 0, 0, &error)) << c.url;
        EXPECT_FALSE(error.text.empty()) << c.url;
        EXPECT_EQ(error.step, c.step) << c.url;
    }
}

}  // namespace
