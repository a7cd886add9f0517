/*
 * Checks where a picture is placed in an area, that drawing stays within that place, and what
 * loading does with good and bad input. The placing is plain arithmetic and needs no application;
 * the other tests call UiApp() first. They encode small filled images in memory, load them into a
 * picture, paint it on a white canvas and read single pixels back. Loading and drawing answer 1
 * for success and 0 for failure.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryFile>

#include "UiTestApp.h"
#include "ui/toolkit/JpegPicture.h"

namespace {
// The 95 is the quality for a JPEG. PNG stays lossless at any value, so a test that compares exact
// colours uses PNG.
QByteArray Encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return bytes;
}

// A new QImage has undefined pixels, so the fill is needed before anything is compared.
QImage Filled(QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// JPEG does not keep colours exactly, so red is accepted within a margin: (254, 0, 0) passes
// although it is not pure red.
bool IsRed(QRgb c) {
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}

// The area borrows QRect merely to hold four numbers, so its width() and height() return the right
// and bottom edges: {10, 20, 110, 120} is 100 by 100. The expected rectangle is an ordinary one,
// with a width and a height.
struct TargetCase {
    const char* name;
    QSize picture;
    QRect area;  // as left, top, right, bottom
    int mode;
    QRect expected;
};

TEST(JpegPicture, TargetRectangleByModeForPicturesLargerAndSmallerThanTheArea) {
    // Fitting 320x240 into 100x100 gives a height of 75, from 12.5 to 87.5; the expected 12 and 76
    // are those edges rounded outward, to 12 and 88. Natural size is centred and may start below
    // zero: (100 - 320) / 2 = -110.
    const TargetCase cases[] = {
        {"fitted, wider picture into a square", {320, 240}, {0, 0, 100, 100}, 1, {0, 12, 100, 76}},
        {"fitted, into a wide area", {320, 240}, {0, 0, 200, 100}, 1, {33, 0, 134, 100}},
        {"fitted, away from the origin", {320, 240}, {10, 20, 110, 120}, 1, {10, 32, 100, 76}},
        {"fitted, smaller picture grows", {50, 40}, {0, 0, 200, 100}, 1, {37, 0, 126, 100}},
        {"natural, larger picture overhangs evenly", {320, 240}, {0, 0, 100, 100}, 0, {-110, -70, 320, 240}},
        {"natural, smaller picture centred", {50, 40}, {0, 0, 100, 100}, 0, {25, 30, 50, 40}},
        {"all-zero area: natural size at the origin", {320, 240}, {0, 0, 0, 0}, 1, {0, 0, 320, 240}},
        {"all-zero area, stretched", {320, 240}, {0, 0, 0, 0}, 2, {0, 0, 320, 240}},
        {"stretched", {320, 240}, {5, 5, 105, 55}, 2, {5, 5, 100, 50}},
        {"unknown mode stretches", {50, 40}, {0, 0, 100, 100}, 7, {0, 0, 100, 100}},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect& a = c.area;
        EXPECT_EQ(CJpegPicture::TargetRect(c.picture, a.x(), a.y(), a.width(), a.height(), c.mode),
                  c.expected);
    }
}

// Fitted, the picture takes rows 12 to 87 of the canvas. Rows 11 and 88 are the first ones outside
// on either side and must stay white.
TEST(JpegPicture, RenderCoversTheTargetRectangleOnly) {
    UiApp();
    CJpegPicture picture;
    ASSERT_EQ(picture.LoadFromMemory(Encode(Filled({320, 240}, Qt::red), "JPG")), 1);
    EXPECT_EQ(picture.GetSizeInPixels(), QSize(320, 240));
    QImage canvas = Filled({100, 100}, Qt::white);
    QPainter painter(&canvas);
    EXPECT_EQ(picture.Render(painter, 0, 0, 100, 100, CJpegPicture::kFitted), 1);
    // The painter is ended before the canvas is read, so that all its drawing has arrived.
    painter.end();
    EXPECT_EQ(canvas.pixel(50, 11), qRgb(255, 255, 255));
    EXPECT_TRUE(IsRed(canvas.pixel(50, 12)));
    EXPECT_TRUE(IsRed(canvas.pixel(50, 87)));
    EXPECT_EQ(canvas.pixel(50, 88), qRgb(255, 255, 255));
}

// The source is blue up to column 49 and green from column 50. The part starts at column 60, so a
// green pixel proves that the offset was used; drawing from column 0 would give blue.
TEST(JpegPicture, RenderPartDrawsTheSourcePartFromItsOffset) {
    UiApp();
    QImage source = Filled({100, 20}, Qt::blue);
    source.fill(Qt::blue);
    for (int y = 0; y < 20; ++y)
        for (int x = 50; x < 100; ++x) source.setPixel(x, y, qRgb(0, 255, 0));
    CJpegPicture picture;
    ASSERT_EQ(picture.LoadFromMemory(Encode(source, "PNG")), 1);
    QImage canvas = Filled({10, 10}, Qt::white);
    QPainter painter(&canvas);
    EXPECT_EQ(picture.RenderPart(painter, QRect(0, 0, 10, 10), QRect(60, 0, 10, 10)), 1);
    painter.end();
    EXPECT_EQ(canvas.pixel(5, 5), qRgb(0, 255, 0));
}

TEST(JpegPicture, FailedLoadsLeaveThePictureEmptyAndDrawNothing) {
    UiApp();
    const QByteArray good = Encode(Filled({8, 8}, Qt::red), "JPG");
    // The rows fail at different points: finding the resource, decoding the bytes, and reading a
    // file that was never opened. The shortened JPEG starts correctly but ends after 20 bytes.
    const std::pair<const char*, std::function<int(CJpegPicture&)>> cases[] = {
        {"missing resource id", [](CJpegPicture& p) { return p.LoadFromResource(99999); }},
        {"a resource type that holds no pictures",
         [](CJpegPicture& p) { return p.LoadFromResource(702, "BITMAP"); }},
        {"bytes that are no picture", [](CJpegPicture& p) { return p.LoadFromMemory("not a picture"); }},
        {"a truncated JPEG", [&](CJpegPicture& p) { return p.LoadFromMemory(good.left(20)); }},
        {"a closed file",
         [](CJpegPicture& p) {
             QFile closed("/nonexistent");
             return p.LoadFromFile(closed);
         }},
    };
    for (const auto& [name, load] : cases) {
        SCOPED_TRACE(name);
        CJpegPicture picture;
        ASSERT_EQ(picture.LoadFromMemory(good), 1);  // a failed reload drops the earlier picture
        EXPECT_EQ(load(picture), 0);
        EXPECT_TRUE(picture.IsEmpty());
        EXPECT_EQ(picture.GetSizeInPixels(), QSize(0, 0));
        QImage canvas = Filled({8, 8}, Qt::white);
        QPainter painter(&canvas);
        EXPECT_EQ(picture.Render(painter, 0, 0, 8, 8, 1), 0);
    }
}

TEST(JpegPicture, FileIsReadWholeFromItsStartAndRefusedOverSixteenMegabytes) {
    UiApp();
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(Encode(Filled({64, 48}, Qt::red), "JPG"));
    file.flush();  // the position now stands at the end
    CJpegPicture picture;
    EXPECT_EQ(picture.LoadFromFile(file), 1);
    EXPECT_EQ(picture.GetSizeInPixels(), QSize(64, 48));

    // One byte over the limit. The start of the file still holds the picture that loaded a moment
    // ago, so it is the size that must cause the refusal, and the earlier picture must go with it.
    ASSERT_TRUE(file.resize(CJpegPicture::kMaxFileBytes + 1));  // still a JPEG, with trailing zeros
    EXPECT_EQ(picture.LoadFromFile(file), 0);
    EXPECT_TRUE(picture.IsEmpty());
}
}  // namespace
