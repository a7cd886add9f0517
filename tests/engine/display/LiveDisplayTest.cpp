#include <gtest/gtest.h>

#include <QImage>
#include <QSize>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/CameraData.h"
#include "engine/display/LiveDisplay.h"
#include "engine/display/PaneFit.h"
#include "engine/motion/MotionDevice.h"
#include "engine/snapshot/Caption.h"
#include "tests/engine/GuiTestApp.h"

namespace {
constexpr int64_t kNoon = 1709636400;  // 2024-03-05, 11:00 UTC: the same local day for some hours

// A frame (bottom row first) of noise that differs per device.
std::shared_ptr<const Frame> NoiseFrame(int w, int h, int device) {
    auto frame = std::make_shared<Frame>(w, h);
    uint32_t state = 2463534242u + static_cast<uint32_t>(device) * 7919u;
    for (uint8_t& b : frame->data) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = static_cast<uint8_t>(state);
    }
    return frame;
}

// The frame as an upright picture, top row first.
QImage Upright(const Frame& frame) {
    QImage picture(frame.width, frame.height, QImage::Format_BGR888);
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(picture.scanLine(y), frame.TopRow(y), static_cast<size_t>(frame.width) * 3);
    return picture;
}

CCameraData Camera(int showDate, int showTime) {
    CCameraData cam;
    cam.m_strName = "door";
    cam.m_bShowName = 1;
    cam.m_bShowDate = showDate;
    cam.m_bShowTime = showTime;
    return cam;
}

// A display over fake devices: frames by device, a clock the test sets, the times it told of a
// batch and the batches taken.
struct FakeDevices {
    std::map<int, std::shared_ptr<const Frame>> frames;
    std::map<int, QImage> drawnFromMotion;  // what `picture` answers, by device
    std::set<int> lost;                     // devices that send nothing
    std::vector<int> grabbed, wizard;
    int64_t now = kNoon;
    int posts = 0;
    int looked = 0;  // frames looked up to draw a pane
    std::vector<LiveDisplay::Pictures> batches;

    LiveDisplay::Sources Sources() {
        return {.grab = [this](int d) { grabbed.push_back(d); },
                .latest =
                    [this](int d) {
                        ++looked;
                        return frames.count(d) ? frames[d] : nullptr;
                    },
                .noSignalSince =
                    [this](int d) { return lost.count(d) ? std::optional<int64_t>(now - 5) : std::nullopt; },
                .picture = [this](int d,
                                  int) { return drawnFromMotion.count(d) ? drawnFromMotion[d] : QImage(); },
                .wizardPreviews = [this](int d) { wizard.push_back(d); },
                .now = [this] { return now; },
                .ready = [this] { ++posts; }};
    }
    // As the UI thread does when told.
    void Take(LiveDisplay& display) {
        if (std::optional<LiveDisplay::Pictures> batch = display.TakeBatch())
            batches.push_back(std::move(*batch));
    }
};

LiveDisplay::Pane Pane(int slot, int device, QSize size, int viewType = kViewNormal,
                       CCameraData camera = Camera(0, 0)) {
    return {slot, device, viewType, camera, size};
}
}  // namespace

class LiveDisplayTest : public ::testing::Test {
protected:
    void SetUp() override { GuiApp(); }
};

// Which panes get a picture, and at which size: a pane's picture is always fitted to the pane,
// whichever way it was made; a pane with nothing to show gets nothing rather than black.
TEST_F(LiveDisplayTest, EachShownPaneGetsItsPictureFittedToThePane) {
    FakeDevices devices;
    devices.frames[0] = NoiseFrame(320, 240, 0);
    devices.frames[1] = NoiseFrame(640, 480, 1);
    devices.frames[3] = NoiseFrame(160, 120, 3);
    devices.frames[4] = NoiseFrame(320, 240, 4);
    devices.drawnFromMotion[2] = Upright(*NoiseFrame(320, 240, 2));
    devices.drawnFromMotion[3] = Upright(*devices.frames[3]);
    devices.drawnFromMotion[4] = Upright(*devices.frames[4]);
    devices.lost.insert(4);
    struct Case {
        LiveDisplay::Pane pane;
        bool gets;
        QSize drawn;  // the size of the picture as drawn
    };
    const std::vector<Case> cases = {
        {Pane(0, 0, {160, 120}), true, {160, 120}},                             // smaller pane
        {Pane(1, 1, {640, 480}, kViewMirror), true, {640, 480}},                // same size, mirrored
        {Pane(2, 2, {200, 150}, kViewGreenHighlight), true, {320, 240}},        // drawn from motion
        {Pane(3, 3, {400, 300}, kViewNormal, Camera(1, 1)), true, {400, 300}},  // larger pane: enlarged first
        {Pane(4, 4, {160, 120}), true, {320, 240}},                             // no signal: marked
        {Pane(5, 9, {160, 120}), false, {}},                                    // no frame at all
        {Pane(kSlotCount, 0, {160, 120}), false, {}},                           // not a slot
    };
    LiveDisplay display(devices.Sources());
    LiveDisplay::Shown shown;
    for (const Case& c : cases) shown.panes.push_back(c.pane);
    display.SetShown(shown);
    display.Tick();
    devices.Take(display);
    ASSERT_EQ(devices.batches.size(), 1u);
    const LiveDisplay::Pictures& got = devices.batches[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pane.slot);
        ASSERT_EQ(got.fitted.count(c.pane.slot), c.gets ? 1u : 0u);
        ASSERT_EQ(got.drawn.count(c.pane.slot), c.gets ? 1u : 0u);
        if (!c.gets) continue;
        EXPECT_EQ(got.fitted.at(c.pane.slot).size(), c.pane.shownSize);
        EXPECT_EQ(got.drawn.at(c.pane.slot).size(), c.drawn);
    }
}

// The pane shows the very pixels of the frame with its caption drawn on it and then fitted: the
// caption laid over the fitted frame must not move, blur or drop a pixel, at any second.
TEST_F(LiveDisplayTest, AFittedPaneShowsTheCaptionedFramePixelForPixel) {
    struct Case {
        int viewType;
        QSize pane;
        CCameraData camera;
    };
    const std::vector<Case> cases = {
        {kViewNormal, {160, 120}, Camera(1, 1)},
        {kViewMirror, {213, 160}, Camera(0, 1)},
        {kViewTopDown, {320, 240}, Camera(1, 0)},
        {kViewTopDownMirror, {100, 75}, Camera(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewType);
        FakeDevices devices;
        devices.frames[0] = NoiseFrame(320, 240, 0);
        LiveDisplay display(devices.Sources());
        display.SetShown(
            {.runningDevices = {}, .panes = {Pane(0, 0, c.pane, c.viewType, c.camera)}, .wizardDevice = -1});
        for (int second = 0; second < 3; ++second) {
            devices.now = kNoon + second;
            display.Tick();
            devices.Take(display);
            QImage expected = Upright(*devices.frames[0]);
            const bool topDown = c.viewType == kViewTopDown || c.viewType == kViewTopDownMirror;
            const bool mirror = c.viewType == kViewMirror || c.viewType == kViewTopDownMirror;
            expected = expected.mirrored(mirror, topDown);
            DrawCaption(expected, c.camera, devices.now, static_cast<double>(c.pane.width()) / 320);
            ASSERT_EQ(devices.batches.size(), static_cast<size_t>(second) + 1);
            EXPECT_TRUE(devices.batches.back().fitted.at(0) == PaneFit::Fit(expected, c.pane));
        }
    }
}

// The tick shows a picture its capture thread fitted ahead as it is, and fits any other itself:
// one fitted with the last second's caption is not shown once the clock has moved on.
TEST_F(LiveDisplayTest, APictureFittedAheadIsShownOnlyAsTheTickWouldMakeIt) {
    FakeDevices devices;
    auto frame = std::make_shared<Frame>(*NoiseFrame(320, 240, 0));
    devices.frames[0] = frame;
    const LiveDisplay::Shown shown{.runningDevices = {},
                                   .panes = {Pane(0, 0, {160, 120}, kViewMirror, Camera(1, 1))},
                                   .wizardDevice = -1};
    LiveDisplay display(devices.Sources());
    std::function<void(Frame&)> capture = display.CaptureWork(0);
    ASSERT_TRUE(capture);
    display.SetShown(shown);
    // What the tick makes of the frame's memory as it is now, by a display that fits nothing ahead.
    const auto tickOwn = [&] {
        FakeDevices alone;
        alone.frames[0] = std::make_shared<const Frame>(*frame);
        alone.now = devices.now;
        LiveDisplay own(alone.Sources());
        own.SetShown(shown);
        own.Tick();
        alone.Take(own);
        return alone.batches.at(0).fitted.at(0).copy();
    };
    display.Tick();  // asks for its pictures
    devices.Take(display);

    capture(*frame);
    const QImage fittedAhead = tickOwn();
    // Behind the capture thread's back, so that what the tick fits itself shows.
    frame->data = NoiseFrame(320, 240, 5)->data;
    ASSERT_FALSE(tickOwn() == fittedAhead);
    display.Tick();
    devices.Take(display);
    EXPECT_TRUE(devices.batches.back().fitted.at(0) == fittedAhead) << "the picture fitted ahead";

    capture(*frame);  // with this second's caption
    devices.now += 1;
    display.Tick();
    devices.Take(display);
    EXPECT_TRUE(devices.batches.back().fitted.at(0) == tickOwn())
        << "fitted by the tick, with the new caption";
}

// Every running device is grabbed every tick, shown or not (motion and recording read it), and the
// wizard's device gets its previews.
TEST_F(LiveDisplayTest, EveryRunningDeviceIsGrabbedAndTheWizardPreviewed) {
    FakeDevices devices;
    LiveDisplay display(devices.Sources());
    display.Tick();  // nothing shown yet: nothing read
    EXPECT_TRUE(devices.grabbed.empty());
    display.SetShown({.runningDevices = {0, 2, 5}, .panes = {}, .wizardDevice = 2});
    display.Tick();
    display.Tick();
    EXPECT_EQ(devices.grabbed, (std::vector<int>{0, 2, 5, 0, 2, 5}));
    EXPECT_EQ(devices.wizard, (std::vector<int>{2, 2}));
}

// One batch on its way at a time: a UI thread that has not taken the last is not told of a new
// one, nor is a pane drawn for it, and stopping the display forgets the one waiting. A call told
// before a stop that comes after the restart takes the batch made since, and the next call nothing.
TEST_F(LiveDisplayTest, ABusyUiThreadSkipsBatchesInsteadOfQueueingThem) {
    FakeDevices devices;
    devices.frames[0] = NoiseFrame(320, 240, 0);
    LiveDisplay display(devices.Sources());
    display.SetShown({.runningDevices = {}, .panes = {Pane(0, 0, {160, 120})}, .wizardDevice = -1});
    display.Tick();
    const int lookedForOne = devices.looked;
    display.Tick();
    EXPECT_EQ(devices.posts, 1);
    EXPECT_EQ(devices.looked, lookedForOne) << "a pane drawn for a batch the UI thread would not get";
    devices.Take(display);
    EXPECT_EQ(devices.batches.size(), 1u);
    display.Tick();
    EXPECT_EQ(devices.posts, 2);
    display.Stop();
    display.Tick();
    EXPECT_EQ(devices.posts, 3);
    devices.Take(display);
    devices.Take(display);
    EXPECT_EQ(devices.batches.size(), 2u);
}
