#include <gtest/gtest.h>
#include <malloc.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/CameraData.h"
#include "engine/snapshot/Caption.h"
#include "engine/snapshot/FramePicture.h"
#include "tests/engine/GuiTestApp.h"

namespace {
constexpr int kW = 320, kH = 240;
const QColor kGray(128, 128, 128);
const QColor kBox(0x60, 0x10, 0x10);  // the default box colour 0x101060, red in the low byte
constexpr int64_t kNow = 1709622489;  // 2024-03-05

class CaptionTest : public ::testing::Test {
protected:
    void SetUp() override { GuiApp(); }

    static QImage Plain(int w = kW, int h = kH) {
        QImage picture(w, h, QImage::Format_BGR888);
        picture.fill(kGray);
        return picture;
    }
    // A camera whose caption is only the message "Hi" at `position`.
    static CCameraData MessageOnly(int position) {
        CCameraData cam;
        cam.m_bShowName = 0;
        cam.m_bShowDate = 0;
        cam.m_bShowTime = 0;
        cam.m_bShowMessage = 1;
        cam.m_strCaptionMessage = "Hi";
        cam.m_nMessagePos = position;
        return cam;
    }
    static QImage Drawn(const CCameraData& cam, int w = kW, int h = kH) {
        QImage picture = Plain(w, h);
        DrawCaption(picture, cam, kNow);
        return picture;
    }
    // The smallest rectangle holding every pixel where the two pictures differ; null when none.
    static QRect Changed(const QImage& a, const QImage& b) {
        QRect r;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) r |= QRect(x, y, 1, 1);
        return r;
    }
    static bool Near(QColor a, QColor b, int tolerance) {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
               std::abs(a.blue() - b.blue()) <= tolerance;
    }
};

TEST_F(CaptionTest, TheMessageBoxLandsAtItsPositionAndNowhereElse) {
    // With the message hidden only the maker's mark is drawn: what differs from that is the box.
    CCameraData markOnly = MessageOnly(0);
    markOnly.m_bShowMessage = 0;
    const QImage mark = Drawn(markOnly);
    for (int pos = 0; pos <= 8; ++pos) {
        SCOPED_TRACE(pos);
        const QImage drawn = Drawn(MessageOnly(pos));
        const QRect box = Changed(drawn, mark);
        ASSERT_FALSE(box.isNull());
        EXPECT_LT(box.width(), kW / 3);
        EXPECT_LT(box.height(), kH / 3);
        switch (pos % 3) {
            case 0:
                EXPECT_EQ(box.left(), 0);
                break;
            case 1:
                EXPECT_NEAR(box.center().x(), kW / 2, 1);
                break;
            case 2:
                EXPECT_EQ(box.right(), kW - 1);
                break;
        }
        switch (pos / 3) {
            case 0:
                EXPECT_EQ(box.top(), 0);
                break;
            case 1:
                EXPECT_NEAR(box.center().y(), kH / 2, 1);
                break;
            case 2:
                EXPECT_EQ(box.bottom(), kH - 1);
                break;
        }
        // Sampled at a corner the maker's mark leaves plain: at the bottom right the mark runs into the box.
        const QPoint corners[] = {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()};
        const QPoint* plain = std::find_if(std::begin(corners), std::end(corners),
                                           [&](QPoint p) { return mark.pixelColor(p) == kGray; });
        ASSERT_NE(plain, std::end(corners));
        EXPECT_EQ(drawn.pixelColor(*plain), kBox) << "a solid box";
    }
}

TEST_F(CaptionTest, TheMakersMarkSitsInTheLowerRightCorner) {
    CCameraData cam = MessageOnly(0);
    cam.m_bShowMessage = 0;  // a stored message, hidden, still brings the mark
    const QImage drawn = Drawn(cam);
    const QRect mark = Changed(drawn, Plain());
    ASSERT_FALSE(mark.isNull());
    EXPECT_GT(mark.left(), kW / 2);
    EXPECT_GT(mark.top(), kH * 2 / 3);
    EXPECT_GE(mark.right(), kW - 6);
    EXPECT_GE(mark.bottom(), kH - 12);
    // Its colour is its own, whatever the caption's colours.
    bool markColour = false;
    for (int y = mark.top(); y <= mark.bottom(); ++y)
        for (int x = mark.left(); x <= mark.right(); ++x)
            markColour |= drawn.pixelColor(x, y) == QColor(0xFF, 0, 0x9B);
    EXPECT_TRUE(markColour);
}

TEST_F(CaptionTest, NothingToShowDrawsNothingAtAll) {
    CCameraData cam = MessageOnly(4);
    cam.m_strCaptionMessage.clear();
    EXPECT_EQ(Drawn(cam), Plain()) << "not even the mark";
    // A name shown but empty is nothing either.
    cam.m_bShowName = 1;
    cam.m_strName.clear();
    EXPECT_EQ(Drawn(cam), Plain());
}

TEST_F(CaptionTest, BackgroundStyles) {
    // (0, 0) lies in the box above the glyphs of a message at the top left.
    const struct {
        int style;
        QColor corner;
        int tolerance;
    } cases[] = {
        {0, kBox, 0},
        {1,
         QColor((0x60 * 127 + 128 * 128) / 255, (0x10 * 127 + 128 * 128) / 255,
                (0x10 * 127 + 128 * 128) / 255),
         2},
        {2, kGray, 0},
        {7, kBox, 0},  // an unknown style is the solid box
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        CCameraData cam = MessageOnly(0);
        cam.m_nBkStyle = c.style;
        const QImage drawn = Drawn(cam);
        EXPECT_TRUE(Near(drawn.pixelColor(0, 0), c.corner, c.tolerance))
            << drawn.pixelColor(0, 0).name().toStdString();
        // The text itself is drawn in every style, in the text colour 0x80FFFF.
        const QRect box = Changed(drawn, Plain()) & QRect(0, 0, kW / 2, kH / 2);
        bool textColour = false;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                textColour |= drawn.pixelColor(x, y) == QColor(0xFF, 0xFF, 0x80);
        EXPECT_TRUE(textColour);
    }
}

TEST_F(CaptionTest, DateTimeAndMessageAtOnePositionShareOneBox) {
    constexpr int kWide = 640, kTall = 480;
    CCameraData dateOnly = MessageOnly(8);
    dateOnly.m_bShowMessage = 0;
    dateOnly.m_bShowDate = 1;
    dateOnly.m_bShowTime = 1;
    dateOnly.m_nDateTimePos = 8;
    CCameraData joined = dateOnly;
    joined.m_bShowMessage = 1;
    joined.m_strCaptionMessage = "Gate";
    CCameraData apart = joined;
    apart.m_nMessagePos = 0;

    // The box: the solid box colour's extent in the lower half.
    auto boxOf = [](const QImage& picture, QRect area) {
        QRect r;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (picture.pixelColor(x, y) == kBox) r |= QRect(x, y, 1, 1);
        return r;
    };
    const QRect lower(0, kTall / 2, kWide, kTall / 2), upper(0, 0, kWide, kTall / 2);
    const QImage dateDrawn = Drawn(dateOnly, kWide, kTall), joinedDrawn = Drawn(joined, kWide, kTall),
                 apartDrawn = Drawn(apart, kWide, kTall);
    const QRect dateBox = boxOf(dateDrawn, lower), joinedBox = boxOf(joinedDrawn, lower);
    ASSERT_FALSE(dateBox.isNull());
    EXPECT_EQ(joinedBox.right(), kWide - 1);
    EXPECT_EQ(joinedBox.bottom(), kTall - 1);
    EXPECT_EQ(joinedBox.height(), dateBox.height()) << "one line";
    EXPECT_GT(joinedBox.width(), dateBox.width()) << "the message joined the date and time";
    EXPECT_TRUE(boxOf(joinedDrawn, upper).isNull());
    // At different positions the message has a box of its own.
    EXPECT_EQ(boxOf(apartDrawn, lower), dateBox);
    EXPECT_EQ(boxOf(apartDrawn, upper).topLeft(), QPoint(0, 0));
}

TEST_F(CaptionTest, NameDateAndTimeMakeTheTextAtTheirPosition) {
    CCameraData cam;  // a new camera: name, date and time on at the top left, no message
    cam.m_strName = "Front door";
    const QImage drawn = Drawn(cam);
    EXPECT_EQ(drawn.pixelColor(0, 0), kBox);
    // The name alone makes a narrower box than name, date and time.
    CCameraData nameOnly = cam;
    nameOnly.m_bShowDate = nameOnly.m_bShowTime = 0;
    const QImage nameDrawn = Drawn(nameOnly);
    auto boxWidth = [](const QImage& picture) {
        int x = 0;
        while (x < picture.width() && picture.pixelColor(x, 0) == kBox) ++x;
        return x;
    };
    EXPECT_GT(boxWidth(nameDrawn), 20);
    EXPECT_GT(boxWidth(drawn), boxWidth(nameDrawn) + 40);
}

// A caption fits its picture on one line, whatever its length, and keeps its size on screen: a
// picture shown three times its size gets a third of the font.
TEST_F(CaptionTest, TheCaptionFitsOnOneLineAndKeepsItsSizeOnScreen) {
    CCameraData cam;
    cam.m_strName = "Test Pattern 1";
    // The caption's rows and columns from the top left corner: what differs from the plain picture
    // in the upper half (the maker's mark sits in the lower right).
    auto boxHeight = [](const QImage& picture) {
        return Changed(picture.copy(0, 0, picture.width(), picture.height() / 2),
                       Plain(picture.width(), picture.height() / 2))
                   .bottom() +
               1;
    };
    auto boxWidth = [](const QImage& picture) {
        return Changed(picture.copy(0, 0, picture.width(), picture.height() / 2),
                       Plain(picture.width(), picture.height() / 2))
                   .right() +
               1;
    };
    const QImage wide = Drawn(cam, 640, 480);
    const int oneLine = boxHeight(wide);
    ASSERT_GT(oneLine, 8);
    for (int w : {320, 160}) {
        const QImage small = Drawn(cam, w, w * 3 / 4);
        EXPECT_LE(boxHeight(small), oneLine) << w << ": wrapped onto a second line";
        EXPECT_LE(boxWidth(small), w) << w;
    }
    QImage enlarged = Plain(640, 480);
    DrawCaption(enlarged, cam, kNow, 3.0);
    EXPECT_LT(boxHeight(enlarged), oneLine * 2 / 3) << "shown three times larger, drawn smaller";
}

// A picture shown in a narrow pane (the camera strips, the 16-camera grid) keeps a caption that is
// read on screen: at least an 8-pixel font, on a second line where one does not hold it, never
// shrunk to a few pixels. In a wider pane it stays on one line.
TEST_F(CaptionTest, ACaptionShownInANarrowPaneWrapsRatherThanShrinkingPastReading) {
    CCameraData cam;
    cam.m_strName = "Test Pattern 1";
    CCameraData nameOnly = cam;
    nameOnly.m_bShowDate = nameOnly.m_bShowTime = 0;
    auto boxHeight = [](const QImage& picture) {
        const QImage upper = picture.copy(0, 0, picture.width(), picture.height() / 2);
        return Changed(upper, Plain(upper.width(), upper.height())).bottom() + 1;
    };
    auto boxWidthOf = [](const QImage& picture) {
        const QImage upper = picture.copy(0, 0, picture.width(), picture.height() / 2);
        return Changed(upper, Plain(upper.width(), upper.height())).right() + 1;
    };
    constexpr int kFrameWidth = 640;
    const struct {
        int pane;  // its width on screen
        bool narrow;
    } cases[] = {{160, true}, {161, true}, {180, true}, {322, false}, {419, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pane);
        const double scale = static_cast<double>(c.pane) / kFrameWidth;
        QImage shown = Plain(kFrameWidth, 480), oneLine = Plain(kFrameWidth, 480);
        DrawCaption(shown, cam, kNow, scale);
        DrawCaption(oneLine, nameOnly, kNow, scale);  // short enough for one line at its set size
        const double onScreen = boxHeight(shown) * scale;
        if (c.narrow) {
            EXPECT_GE(onScreen, 9) << "the box of a line of an 8-pixel font at least";
            EXPECT_LE(boxWidthOf(shown), kFrameWidth) << "within the picture";
        } else {
            EXPECT_LE(boxHeight(shown), boxHeight(oneLine)) << "one line";
        }
    }
}

TEST_F(CaptionTest, ACaptionOnAFrameIsDrawnUpright) {
    Frame frame(kW, kH);
    for (auto& b : frame.data) b = 128;
    const CCameraData cam = MessageOnly(0);
    DrawCaption(frame, cam, kNow);
    QImage expected = Plain();
    DrawCaption(expected, cam, kNow);
    EXPECT_EQ(PictureOfFrame(frame), expected);
    const uint8_t* top = frame.TopRow(0);
    EXPECT_EQ(QColor(top[2], top[1], top[0]), kBox) << "the box is at the top of the picture";
}

TEST_F(CaptionTest, APainterKeptFromPictureToPictureDrawsWhatAFreshOneDraws) {
    // One painter captions a camera's pictures in turn; whatever changed between two pictures, the
    // caption is the one DrawCaption draws afresh, never the last layout left over.
    struct Step {
        const char* what;
        void (*change)(CCameraData&, int64_t& now, QSize& size, double& scale);
    };
    const Step steps[] = {
        {"first picture", [](CCameraData&, int64_t&, QSize&, double&) {}},
        {"the same again", [](CCameraData&, int64_t&, QSize&, double&) {}},
        {"the next second", [](CCameraData&, int64_t& now, QSize&, double&) { ++now; }},
        {"ten hours on, a longer clock", [](CCameraData&, int64_t& now, QSize&, double&) { now += 36000; }},
        {"renamed", [](CCameraData& c, int64_t&, QSize&, double&) { c.m_strName = "A much longer name"; }},
        {"message shown apart", [](CCameraData& c, int64_t&, QSize&, double&) { c.m_bShowMessage = 1; }},
        {"message moved to the time", [](CCameraData& c, int64_t&, QSize&, double&) { c.m_nMessagePos = 0; }},
        {"larger font", [](CCameraData& c, int64_t&, QSize&, double&) { c.m_nFontSize = 30; }},
        {"bold", [](CCameraData& c, int64_t&, QSize&, double&) { c.m_bFontBold = 1; }},
        {"new colours",
         [](CCameraData& c, int64_t&, QSize&, double&) {
             c.m_crTextColor = 0x00FF00;
             c.m_crTextBkColor = 0x0000FF;
         }},
        {"translucent box", [](CCameraData& c, int64_t&, QSize&, double&) { c.m_nBkStyle = 1; }},
        {"smaller picture",
         [](CCameraData&, int64_t&, QSize& size, double&) {
             size = {160, 120};
         }},
        {"shown enlarged", [](CCameraData&, int64_t&, QSize&, double& scale) { scale = 2.0; }},
        {"date hidden", [](CCameraData& c, int64_t&, QSize&, double&) { c.m_bShowDate = 0; }},
        {"nothing left to show",
         [](CCameraData& c, int64_t&, QSize&, double&) {
             c.m_bShowName = c.m_bShowTime = 0;
             c.m_strCaptionMessage.clear();
         }},
        {"a message again",
         [](CCameraData& c, int64_t&, QSize&, double&) { c.m_strCaptionMessage = "Back"; }},
    };
    CCameraData cam;
    cam.m_strName = "cam1";
    cam.m_bShowName = cam.m_bShowDate = cam.m_bShowTime = 1;
    cam.m_nDateTimePos = 0;
    cam.m_strCaptionMessage = "Gate";
    cam.m_bShowMessage = 0;
    cam.m_nMessagePos = 8;
    int64_t now = kNow;
    QSize size(kW, kH);
    double scale = 1.0;
    CaptionPainter kept;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(cam, now, size, scale);
        QImage fresh = Plain(size.width(), size.height());
        DrawCaption(fresh, cam, now, scale);
        QImage drawn = Plain(size.width(), size.height());
        kept.Draw(drawn, cam, now, scale);
        EXPECT_EQ(drawn, fresh);
    }
}

// A shared overlay is a picture's caption for as long as it is held (encoders read it on threads
// of their own): the painter draws each next second's caption elsewhere, the same as a fresh one.
TEST_F(CaptionTest, ASharedOverlayStaysAsItIsWhileHeld) {
    CCameraData cam;
    cam.m_strName = "cam1";
    cam.m_bShowName = cam.m_bShowDate = cam.m_bShowTime = 1;
    const QSize size(kW, kH);
    CaptionPainter painter;
    struct Held {
        std::shared_ptr<const PictureOverlay> overlay;
        std::vector<uint32_t> pixels;  // as it was handed out
    };
    std::vector<Held> held;
    for (int64_t second = 0; second < 6; ++second) {
        SCOPED_TRACE(second);
        if (second == 3) held.erase(held.begin(), held.end() - 1);  // the older ones let go
        auto overlay = painter.SharedOverlay(size, cam, kNow + second);
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(painter.SharedOverlay(size, cam, kNow + second), overlay) << "the same second drew again";
        CaptionPainter fresh;
        EXPECT_EQ(overlay->pixels, fresh.Overlay(size, cam, kNow + second)->pixels);
        held.push_back({overlay, overlay->pixels});
        for (const Held& h : held) EXPECT_EQ(h.overlay->pixels, h.pixels) << "a held overlay was drawn over";
    }
}

// An encoder lets the overlay go on its own thread, with nothing else between it and the painter:
// the painter draws the next second over it only after the encoder's reads (a ThreadSanitizer build
// reports the drawing otherwise).
TEST_F(CaptionTest, AnOverlayLetGoOnAnotherThreadIsDrawnOverAfterItsReads) {
    CCameraData cam;
    cam.m_bShowTime = 1;
    const QSize size(kW, kH);
    CaptionPainter painter;
    std::shared_ptr<const PictureOverlay> overlay = painter.SharedOverlay(size, cam, kNow);
    ASSERT_NE(overlay, nullptr);
    const PictureOverlay* first = overlay.get();
    std::atomic<bool> letGo{false}, done{false};
    std::atomic<uint64_t> sum{0};
    std::thread encoder([&, held = std::move(overlay)]() mutable {
        uint64_t s = 0;
        for (uint32_t p : held->pixels) s += p;
        sum = s;
        held.reset();
        letGo.store(true, std::memory_order_relaxed);
        while (!done.load(std::memory_order_relaxed)) std::this_thread::yield();
    });
    while (!letGo.load(std::memory_order_relaxed)) std::this_thread::yield();
    const auto next = painter.SharedOverlay(size, cam, kNow + 1);
    done = true;
    encoder.join();
    EXPECT_EQ(next.get(), first) << "the overlay let go is drawn over again";
    EXPECT_GT(sum.load(), 0u);
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// Bytes the process holds from the heap.
size_t HeapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// The view draws captions on a timer whose every newly taken page is a fault. A clock moving
// through ten minutes lands its digits at ever other fractions of a pixel: once the caption has
// drawn its first minute, that takes no memory that stays.
TEST_F(CaptionTest, AClockTakesNoLastingMemoryAfterItsFirstMinute) {
    // A thread of its own: its fonts and their glyph caches start empty, whatever ran before.
    std::thread([] {
        CCameraData cam;
        cam.m_strName = "cam1";
        cam.m_bShowName = cam.m_bShowDate = cam.m_bShowTime = 1;
        cam.m_nFontSize = 15;
        CaptionPainter painter;
        const QSize size(kW, kH);
        int64_t second = 0;
        for (; second < 60; ++second) ASSERT_NE(painter.Overlay(size, cam, kNow + second), nullptr);
        const size_t first = HeapBytesInUse();
        for (; second < 660; ++second) painter.Overlay(size, cam, kNow + second);
        EXPECT_EQ(HeapBytesInUse(), first);
    }).join();
}

TEST_F(CaptionTest, OutOfRangeSettingsDrawWithoutHarm) {
    const struct {
        const char* what;
        void (*change)(CCameraData&);
    } cases[] = {
        {"position below 0", [](CCameraData& c) { c.m_nMessagePos = -4; }},
        {"position above 8", [](CCameraData& c) { c.m_nMessagePos = 9; }},
        {"font size 0", [](CCameraData& c) { c.m_nFontSize = 0; }},
        {"negative font size", [](CCameraData& c) { c.m_nFontSize = -12; }},
        {"huge font size", [](CCameraData& c) { c.m_nFontSize = 1 << 30; }},
        {"unknown font", [](CCameraData& c) { c.m_strFontName = "No Such Font At All"; }},
        {"empty font name", [](CCameraData& c) { c.m_strFontName.clear(); }},
        {"long message", [](CCameraData& c) { c.m_strCaptionMessage.assign(5000, 'W'); }},
        {"every style",
         [](CCameraData& c) {
             c.m_bFontBold = c.m_bFontItalic = c.m_bFontUnderline = c.m_bFontStrikeOut = 1;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CCameraData cam = MessageOnly(0);
        c.change(cam);
        const QImage drawn = Drawn(cam);
        EXPECT_EQ(drawn.size(), QSize(kW, kH));
        EXPECT_FALSE(Changed(drawn, Plain()).isNull());
    }
    // Positions outside 0..8 count as the top left.
    EXPECT_EQ(Drawn(MessageOnly(9)), Drawn(MessageOnly(0)));
    // A null picture is left alone.
    QImage none;
    DrawCaption(none, MessageOnly(0), kNow);
    EXPECT_TRUE(none.isNull());
}
}  // namespace

// A caption is drawn again only when its text changes: every second with the time, once a day
// with the date alone, never for a name alone; the same second asked again draws nothing.
TEST_F(CaptionTest, ACaptionIsDrawnAgainOnlyWhenItsTextChanges) {
    struct Case {
        int showDate, showTime;
        uint64_t drawnOverThreeSeconds;
    };
    const std::vector<Case> cases = {{0, 0, 1}, {1, 0, 1}, {0, 1, 3}, {1, 1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.showDate * 10 + c.showTime);
        CCameraData cam;
        cam.m_strName = "door";
        cam.m_bShowName = 1;
        cam.m_bShowDate = c.showDate;
        cam.m_bShowTime = c.showTime;
        CaptionPainter painter;
        for (int64_t second = 0; second < 3; ++second)
            for (int picture = 0; picture < 4; ++picture)
                ASSERT_NE(painter.Overlay({kW, kH}, cam, kNow + second), nullptr);
        EXPECT_EQ(painter.OverlaysDrawn(), c.drawnOverThreeSeconds);
    }
}
