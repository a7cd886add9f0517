#include <gtest/gtest.h>

#include <QImage>
#include <QSize>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/display/FitAhead.h"
#include "engine/display/PaneFit.h"
#include "engine/display/ViewRows.h"
#include "engine/motion/MotionDevice.h"
#include "platform/app/Clock.h"
#include "tests/engine/motion/MotionTestFrames.h"
#include "tests/kit/CapturingThread.h"
#include "tests/kit/WaitUntil.h"

namespace {
// What the view tick makes of `frame` when it fits it itself.
QImage TickFit(const Frame& frame, const FitAhead::Ask& ask) {
    return PaneFit::Fit(*RowsForView(frame, ask.viewType), ask.overlay.get(), ask.pane);
}

std::shared_ptr<const PictureOverlay> Band(QSize pane) {
    auto overlay = std::make_shared<PictureOverlay>();
    overlay->Reset(pane.width(), pane.height());
    for (int x = 0; x < pane.width(); ++x) overlay->pixels[static_cast<size_t>(x)] = 0xFF00FF00u;
    overlay->FindSpans();
    return overlay;
}
}  // namespace

// The tick takes a picture fitted ahead only for the very frame it shows and only as it asks now;
// anything else it fits itself.
TEST(FitAhead, APictureFittedAheadIsTakenOnlyForItsFrameAndAsAsked) {
    const FitAhead::Ask asked{64, 48, kViewMirror, QSize(40, 30), Band(QSize(40, 30))};
    struct Case {
        const char* name;
        FitAhead::Ask then;  // what the tick asks when it takes
        bool otherFrame;
        bool taken;
    };
    const Case cases[] = {
        {"as asked", asked, false, true},
        {"another frame", asked, true, false},
        {"another pane", {64, 48, kViewMirror, QSize(32, 24), asked.overlay}, false, false},
        {"another view", {64, 48, kViewTopDown, QSize(40, 30), asked.overlay}, false, false},
        {"another caption", {64, 48, kViewMirror, QSize(40, 30), Band(QSize(40, 30))}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FitAhead ahead(std::chrono::hours(1));
        std::function<void(Frame&)> capture = ahead.CaptureWork();
        Frame frame = NoiseFrame(64, 48, 1), other = NoiseFrame(64, 48, 2);
        ahead.Asks(asked);
        capture(frame);
        ahead.Asks(c.then);
        const QImage got = ahead.Take(c.otherFrame ? other : frame);
        ASSERT_EQ(!got.isNull(), c.taken);
        if (!c.taken) continue;
        EXPECT_TRUE(got == TickFit(frame, asked));
        EXPECT_TRUE(ahead.Take(frame).isNull()) << "taken twice";
    }
}

// A paced camera reads and fits its next picture while the last one is still the one shown.
TEST(FitAhead, ThePictureShownIsTakenWhenTheNextIsFittedAlready) {
    const FitAhead::Ask asked{32, 24, kViewNormal, QSize(16, 12), nullptr};
    FitAhead ahead(std::chrono::hours(1));
    std::function<void(Frame&)> capture = ahead.CaptureWork();
    Frame shown = NoiseFrame(32, 24, 1), next = NoiseFrame(32, 24, 2);
    ahead.Asks(asked);
    capture(shown);
    capture(next);
    const QImage got = ahead.Take(shown);
    ASSERT_FALSE(got.isNull());
    EXPECT_TRUE(got == TickFit(shown, asked));
}

// What a frame's memory showed before is never taken for the picture it holds now, nor is a
// picture of another size fitted, nor one once the tick has stopped asking.
TEST(FitAhead, NothingIsFittedThatTheTickWouldNotTake) {
    const FitAhead::Ask asked{32, 24, kViewNormal, QSize(16, 12), nullptr};
    constexpr auto kWindow = std::chrono::milliseconds(20);
    FitAhead ahead(kWindow);
    std::function<void(Frame&)> capture = ahead.CaptureWork();
    Frame frame = NoiseFrame(32, 24, 1), small = NoiseFrame(16, 12, 3);
    const auto askedAt = BootClock::now();
    ahead.Asks(asked);
    capture(frame);
    capture(small);
    EXPECT_TRUE(ahead.Take(small).isNull()) << "another size";
    ASSERT_TRUE(WaitUntil([&] { return BootClock::now() > askedAt + kWindow; }));
    frame = NoiseFrame(32, 24, 2);  // the frame's memory holds the camera's next picture
    capture(frame);
    EXPECT_TRUE(ahead.Take(frame).isNull()) << "what the frame held before, or fitted unasked";
}

// A capture thread fits every picture it reads while the tick asks, now one way and now another,
// and takes: each picture taken is the frame it shows, fitted as the tick asks.
TEST(FitAhead, ACaptureThreadFittingWhileTheTickAsksGivesThePicturesTheTickWouldMake) {
    constexpr int kPictures = 3;
    std::vector<Frame> pictures;
    for (int i = 0; i < kPictures; ++i) pictures.push_back(NoiseFrame(48, 32, static_cast<uint32_t>(10 + i)));
    const FitAhead::Ask asks[] = {{48, 32, kViewNormal, QSize(24, 16), nullptr},
                                  {48, 32, kViewTopDownMirror, QSize(24, 16), Band(QSize(24, 16))}};
    QImage expected[kPictures][2];
    for (int i = 0; i < kPictures; ++i)
        for (int a = 0; a < 2; ++a) expected[i][a] = TickFit(pictures[static_cast<size_t>(i)], asks[a]);

    FitAhead ahead(std::chrono::hours(1));
    CapturingThread capturing(pictures, ahead.CaptureWork());
    int taken = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int tick = 0; (tick < 2000 || taken < 50) && std::chrono::steady_clock::now() < deadline; ++tick) {
        const int a = (tick / 50) % 2;
        ahead.Asks(asks[a]);
        const std::shared_ptr<const CapturingThread::Captured> latest = capturing.Latest();
        if (!latest) continue;
        const QImage got = ahead.Take(latest->frame);
        if (got.isNull()) continue;
        ++taken;
        if (!(got == expected[latest->index][a])) {
            ADD_FAILURE() << "tick " << tick << ": not the picture the tick would make";
            break;
        }
    }
    EXPECT_GE(taken, 50);
}
