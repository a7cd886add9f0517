/*
 * Holds the picture panes to what QPainter would draw. Repeatable noise goes through
 * CPanePicture::Fit and through PaintedByQt, and the two results must match pixel for pixel.
 * Frames stored in other row and column orders, with and without an overlay, are then compared
 * with Fit's own result for the plain picture, so those checks lean on the first test. The tests
 * that paint a live widget call UiApp() before they make one.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "UiTestApp.h"
#include "ui/views/PanePicture.h"

namespace {
// The seed comes from the size alone, 320 x 240 giving 320240, so the same size and format give
// the same picture each time. The padding at the end of a row is noise too, which helps to expose
// code that reads it as pixels.
QImage Noise(QSize size, QImage::Format format) {
    QImage picture(size, format);
    std::mt19937 random(static_cast<unsigned>(size.width() * 1000 + size.height()));
    for (int y = 0; y < picture.height(); ++y) {
        uchar* row = picture.scanLine(y);
        for (qsizetype i = 0; i < picture.bytesPerLine(); ++i) row[i] = static_cast<uchar>(random());
        if (format == QImage::Format_RGB32)  // its pixels are opaque
            for (int x = 0; x < picture.width(); ++x) reinterpret_cast<QRgb*>(row)[x] |= 0xFF000000u;
    }
    return picture;
}

// What a view painted before the panes fitted their pictures: the picture stretched by the painter.
QImage PaintedByQt(const QImage& picture, QSize size) {
    // No smoothing hint is set, so the painter picks one source pixel for each target pixel and
    // mixes none; Fit has to pick the same ones.
    QImage painted(size, QImage::Format_RGB32);
    painted.fill(Qt::black);
    QPainter p(&painted);
    p.drawImage(QRect(QPoint(0, 0), size), picture);
    return painted;
}

TEST(PanePicture, FitsEveryPaneSizeWithThePixelsThePainterDraws) {
    struct Case {
        QSize picture, pane;
    };
    // Every pane size of the split and grid views, and a few odd ones.
    const Case cases[] = {
        {{320, 240}, {161, 121}}, {{320, 240}, {212, 163}},
        {{320, 240}, {216, 162}}, {{320, 240}, {291, 218}},
        {{320, 240}, {180, 122}}, {{320, 240}, {160, 106}},
        {{320, 240}, {232, 218}}, {{320, 240}, {160, 113}},
        {{320, 240}, {320, 240}},  // a picture of the pane's size
        {{320, 240}, {322, 246}}, {{320, 240}, {419, 335}},
        {{320, 240}, {677, 513}}, {{320, 240}, {877, 686}},
        {{176, 144}, {419, 335}}, {{640, 480}, {161, 121}},
        {{344, 300}, {172, 440}}, {{7, 5}, {3, 2}},
        {{1, 1}, {5, 4}},         {{5, 4}, {1, 1}},
    };
    for (QImage::Format format : {QImage::Format_BGR888, QImage::Format_RGB32}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << format << ": " << c.picture.width() << "x" << c.picture.height() << " in "
                         << c.pane.width() << "x" << c.pane.height());
            const QImage picture = Noise(c.picture, format);
            const QImage fitted = CPanePicture::Fit(picture, c.pane);
            // A wrong size ends the test here. QImage equality also compares the format, so Fit
            // must answer in RGB32 whichever format it was given.
            ASSERT_EQ(fitted.size(), c.pane);
            EXPECT_TRUE(fitted == PaintedByQt(picture, c.pane));
        }
    }
    EXPECT_TRUE(CPanePicture::Fit(QImage(), {10, 10}).isNull());
    EXPECT_TRUE(CPanePicture::Fit(Noise({4, 4}, QImage::Format_BGR888), {0, 10}).isNull());
}

TEST(PanePicture, FitsIntoAFreeBufferButNeverIntoOneSomeoneHolds) {
    const QImage picture = Noise({320, 240}, QImage::Format_BGR888);
    QImage free(161, 121, QImage::Format_RGB32);
    const uchar* freeBits = free.constBits();
    // Moving hands over the only reference to the buffer, so Fit may write in place; the same
    // address coming back shows that it did.
    EXPECT_EQ(CPanePicture::Fit(picture, {161, 121}, std::move(free)).constBits(), freeBits);

    QImage held(161, 121, QImage::Format_RGB32);
    // Filled before the copy below is made: a later fill would detach `held`, and the two would no
    // longer share one buffer.
    held.fill(Qt::red);
    const QImage holder = held;  // say, the picture still on its way to the screen
    const QImage fitted = CPanePicture::Fit(picture, {161, 121}, held);
    EXPECT_NE(fitted.constBits(), holder.constBits());
    EXPECT_EQ(holder.pixelColor(80, 60), QColor(Qt::red));
    EXPECT_TRUE(fitted == PaintedByQt(picture, {161, 121}));
}

// A caption-like overlay: transparent rows, and rows with a span of solid, translucent and clear
// pixels.
PictureOverlay NoiseOverlay(QSize size) {
    PictureOverlay overlay;
    // Pixels not written below keep what Reset left: every third row and the outer quarters of the
    // others. At width 320 the noise covers x 80 to 239.
    overlay.Reset(size.width(), size.height());
    std::mt19937 random(7);
    for (int y = 0; y < size.height(); ++y) {
        if (y % 3 == 0) continue;
        for (int x = size.width() / 4; x < size.width() * 3 / 4; ++x) {
            const uint32_t pick = random() % 3;
            const uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : random() % 256;
            // No channel exceeds its alpha, as premultiplied pixels require: alpha 128 gives
            // channels of 0 to 128, and alpha 0 gives a pixel of all zeros.
            auto channel = [&] { return alpha ? static_cast<uint32_t>(random() % (alpha + 1)) : 0u; };
            overlay.pixels[static_cast<size_t>(y) * size.width() + x] =
                alpha << 24 | channel() << 16 | channel() << 8 | channel();
        }
    }
    overlay.FindSpans();
    return overlay;
}

TEST(PanePicture, FitsAStoredFrameTurnedOrMirroredWithItsFittedOverlayAsThePictureItMakes) {
    // `shown` is the picture as the pane is to show it; each orientation stores it its own way.
    const QSize size(320, 240);
    const QImage shown = Noise(size, QImage::Format_BGR888);
    const PictureOverlay overlay = NoiseOverlay(size);
    QImage laidOver = shown;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) BlendOver(laidOver.scanLine(y) + 3 * x, overlay.Row(y)[x]);

    const int stride = size.width() * 3;
    std::vector<uchar> stored(static_cast<size_t>(stride) * size.height());
    // `upright` stores the bottom row first and `mirror` the rightmost pixel first. The shown
    // pixel (0, 0) goes to row 239, byte 229440, when upright, and to row 0, byte 957, in the half
    // turn.
    struct Orientation {
        const char* what;
        bool upright, mirror;
    } orientations[] = {{"upright", true, false},
                        {"top down", false, false},
                        {"mirrored", true, true},
                        {"half turn", false, true}};
    for (const Orientation& o : orientations) {
        for (int y = 0; y < size.height(); ++y) {
            const uchar* from = shown.constScanLine(y);
            uchar* to = stored.data() + static_cast<size_t>(o.upright ? size.height() - 1 - y : y) * stride;
            for (int x = 0; x < size.width(); ++x)
                std::memcpy(to + 3 * (o.mirror ? size.width() - 1 - x : x), from + 3 * x, 3);
        }
        const ConstBgrView storedOrder{stored.data(), size.width(), size.height(), stride};
        // The view undoes the storage order, Flipped() for the rows and the flag for the columns.
        // It points into `stored`, which must stay unchanged while Fit reads it.
        const CPanePicture::Rows rows{o.upright ? storedOrder.Flipped() : storedOrder, o.mirror};
        for (QSize pane : {QSize(161, 121), QSize(320, 240), QSize(97, 300), QSize(677, 513)}) {
            SCOPED_TRACE(testing::Message() << o.what << " in " << pane.width() << "x" << pane.height());
            EXPECT_TRUE(CPanePicture::Fit(rows, nullptr, pane) == CPanePicture::Fit(shown, pane));
            PictureOverlay fitted;
            // Laying a fitted overlay over the fitted picture must equal blending at full size and
            // fitting afterwards. That works because fitting mixes no pixels, as long as picture
            // and overlay pick the same source pixel for each pane pixel.
            CPanePicture::FitOverlay(overlay, pane, fitted);
            EXPECT_TRUE(CPanePicture::Fit(rows, &fitted, pane) == CPanePicture::Fit(laidOver, pane));
        }
    }
    // An overlay fitted to another pane is left out rather than read out of bounds.
    PictureOverlay other;
    // One pixel short of the 161 x 121 pane each way, so the result must be the picture alone.
    CPanePicture::FitOverlay(overlay, {160, 120}, other);
    const CPanePicture::Rows rows{{shown.constBits(), size.width(), size.height(), shown.bytesPerLine()}};
    EXPECT_TRUE(CPanePicture::Fit(rows, &other, {161, 121}) == CPanePicture::Fit(shown, {161, 121}));
}

TEST(PanePicture, AnOverlayIsLaidOverAsThePainterDrawsIt) {
    QImage picture = Noise({64, 48}, QImage::Format_BGR888);
    const PictureOverlay overlay = NoiseOverlay({64, 48});
    QImage painted = picture;
    {
        // The block ends the painter before `painted` is read. The QImage made over the overlay's
        // pixels copies nothing and reads rows of 256 bytes, so the overlay has to outlive the
        // draw.
        QPainter p(&painted);
        p.drawImage(0, 0,
                    QImage(reinterpret_cast<const uchar*>(overlay.pixels.data()), 64, 48, 64 * 4,
                           QImage::Format_ARGB32_Premultiplied));
    }
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) BlendOver(picture.scanLine(y) + 3 * x, overlay.Row(y)[x]);
    int worst = 0;
    for (int y = 0; y < 48; ++y)
        for (int i = 0; i < 64 * 3; ++i)
            worst = std::max(worst, std::abs(picture.constScanLine(y)[i] - painted.constScanLine(y)[i]));
    // One step a channel is allowed, as the two blends may round differently.
    EXPECT_LE(worst, 1);
}

TEST(PanePicture, ShowsBlackUntilAPictureAndBlackAgainWithout) {
    UiApp();
    QWidget view;
    view.resize(100, 80);
    auto* pane = new CPanePicture(1952, &view);
    // The pane covers x 10 to 49 and y 10 to 39 of the view, so (30, 25) is its middle and the two
    // points checked for green are opposite corners.
    pane->setGeometry(10, 10, 40, 30);
    view.show();
    auto colourAt = [&](QPoint p) { return view.grab().toImage().pixelColor(p); };
    EXPECT_EQ(colourAt({30, 25}), QColor(Qt::black));
    QImage green(8, 6, QImage::Format_BGR888);
    green.fill(Qt::green);
    pane->SetPicture(green);
    EXPECT_EQ(colourAt({10, 10}), QColor(Qt::green));
    EXPECT_EQ(colourAt({49, 39}), QColor(Qt::green));
    pane->resize(60, 50);  // fitted anew to the new size
    EXPECT_EQ(colourAt({69, 59}), QColor(Qt::green));
    pane->SetPicture(QImage());
    EXPECT_EQ(colourAt({30, 25}), QColor(Qt::black));
}
// A pane paints the very pixels of its fitted picture, the whole pane or only the part the window
// asks for, each in its place; what was not asked for is left as it was.
TEST(PanePicture, PaintsTheFittedPicturePixelForPixelWholeOrInPart) {
    UiApp();
    CPanePicture pane(1952, nullptr);
    pane.resize(161, 121);
    const QImage picture = Noise({320, 240}, QImage::Format_BGR888);
    const QImage fitted = CPanePicture::Fit(picture, {161, 121});
    // With `givenFitted` the pane gets a ready fitted picture; without it, a null image, and it
    // has to fit the picture itself. Both must paint the same pixels.
    struct Case {
        QRect asked;
        bool givenFitted;
    };
    const std::vector<Case> cases = {{QRect(0, 0, 161, 121), true},
                                     {QRect(0, 0, 161, 121), false},
                                     {QRect(37, 11, 50, 60), true},
                                     {QRect(150, 100, 30, 30), true}};  // reaches past the pane
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked.x());
        pane.SetPicture(picture, c.givenFitted ? fitted : QImage());
        QImage shown(161, 121, QImage::Format_RGB32);
        shown.fill(Qt::white);
        // The region's corner lands on the offset given: each pixel where it is on the pane.
        const QRect inside = c.asked & QRect(0, 0, 161, 121);
        // The last case asks for 30 x 30 at (150, 100), but only x 150 to 160 and y 100 to 120 lie
        // on the pane; the rest of the image must stay white.
        pane.render(&shown, inside.topLeft(), QRegion(c.asked));
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                ASSERT_EQ(shown.pixel(x, y),
                          inside.contains(x, y) ? fitted.pixel(x, y) : QColor(Qt::white).rgb())
                    << x << "," << y;
    }
}
}  // namespace
