#include <QColor>
#include <QImage>
#include <QScreen>
#include <cstring>
#include <set>

#include "HubFixture.h"
#include "engine/display/FitAhead.h"
#include "engine/layout/LayoutTable.h"
#include "engine/motion/MotionDevice.h"

namespace {
class DisplayHubTest : public HubFixture {
protected:
    QImage Picture(int slot) { return hub->CurrentView()->PictureOfSlot(slot); }
    int ViewNumberOf(const std::string& key) {
        for (int n = 1; n <= kLayoutCount; ++n)
            if (LayoutForViewNumber(n).key == key) return n;
        return 0;
    }
    // The share of the picture's top two rows' first 60 pixels, above the caption's glyphs, in the
    // caption's box colour.
    static double CaptionBoxShare(const QImage& picture) {
        int inBox = 0;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 60; ++x) inBox += picture.pixelColor(x, y) == QColor(0x60, 0x10, 0x10);
        return inBox / 120.0;
    }
};

TEST_F(DisplayHubTest, BothPanesShowChangingPicturesWithTheirCaptions) {
    // The second camera shows the green highlight, which goes without a caption.
    ConfigureTestCameras(2, [](CCameraData& cam) {
        if (cam.m_strName == "cam2") cam.m_nViewType = kViewGreenHighlight;
    });
    Start();
    ASSERT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 1, ViewNumberOf("4h")), kHubDone);
    const int64_t fittedAhead = FitAhead::Taken();
    ASSERT_TRUE(WaitUntil([&] { return !Picture(0).isNull() && !Picture(1).isNull(); }));
    const QImage first0 = Picture(0), first1 = Picture(1);
    EXPECT_TRUE(WaitUntil([&] { return Picture(0) != first0 && Picture(1) != first1; }))
        << "each pane gets new pictures as the cameras deliver";
    EXPECT_EQ(Picture(0).size(), hub->CurrentView()->PictureSize(0))
        << "fitted to its pane once, where it was made";
    EXPECT_GT(CaptionBoxShare(Picture(0)), 0.9);
    EXPECT_LT(CaptionBoxShare(Picture(1)), 0.1);
    EXPECT_TRUE(WaitUntil([&] { return FitAhead::Taken() > fittedAhead; }))
        << "the capture threads fit pictures for the panes";
}

TEST_F(DisplayHubTest, LayoutSwitchesAndStoppedCamerasWhileFramesFlow) {
    ConfigureTestCameras(2);
    Start();
    ASSERT_TRUE(WaitUntil([&] { return !Picture(0).isNull(); }));
    auto& cams = hub->m_store.m_sysData.m_cameras;
    for (int round = 0; round < 2; ++round) {
        for (int n = 1; n <= kLayoutCount; ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 1, n), kHubDone);
            QTest::qWait(20);
            switch (n % 5) {
                case 0:  // the second device goes away while it is shown
                    setenv("KELVANE_TEST_CAMERAS", "1", 1);
                    EXPECT_EQ(hub->SendMessage(UWM_REFRESH_DEVICES), kHubDone);
                    QTest::qWait(20);
                    EXPECT_EQ(hub->SendMessage(UWM_SNAPSHOT, 0, 1), kHubRefused) << "no device to snap";
                    setenv("KELVANE_TEST_CAMERAS", "2", 1);
                    EXPECT_EQ(hub->SendMessage(UWM_REFRESH_DEVICES), kHubDone);
                    break;
                case 1:  // disabled, then enabled again
                    cams[1].m_bEnabled = 0;
                    hub->SendMessage(UWM_CAMERAS_CHANGED);
                    QTest::qWait(20);
                    cams[1].m_bEnabled = 1;
                    hub->SendMessage(UWM_CAMERAS_CHANGED);
                    break;
                case 2:
                    hub->SendMessage(UWM_CAMERA_REMOVED, 0, 1);
                    break;
                case 3:
                    hub->SendMessage(UWM_NEXT_CAMERA);
                    break;
                default:
                    hub->SendMessage(UWM_SNAPSHOT, 0, 0);
                    break;
            }
            QTest::qWait(20);
        }
    }
    // The first camera goes on being shown.
    ASSERT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 1, 1), kHubDone);
    hub->SendMessage(UWM_SELECT_CAMERA, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !Picture(0).isNull(); }));
    const QImage before = Picture(0);
    EXPECT_TRUE(WaitUntil([&] { return Picture(0) != before; }));
}
TEST_F(DisplayHubTest, EachPaneIsFittedIntoPicturesItKeeps) {
    // A fresh picture a tick is fresh memory a tick: once the heap hands pages back, every one faults.
    ConfigureTestCameras(2);
    Start();
    ASSERT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 1, ViewNumberOf("4h")), kHubDone);
    // A picture's serial number stays while its memory is written again; a new picture gets a new one.
    // Only numbers are kept here, so the test holds no picture the view timer could want back.
    std::set<qint64> pictures[2];
    qint64 last[2] = {0, 0};
    int seen[2] = {0, 0};
    ASSERT_TRUE(WaitUntil([&] {
        for (int slot = 0; slot < 2; ++slot) {
            const qint64 key = Picture(slot).cacheKey();
            if (key == 0 || key == last[slot]) continue;
            last[slot] = key;
            ++seen[slot];
            pictures[slot].insert(key >> 32);
        }
        return seen[0] >= 20 && seen[1] >= 20;
    }));
    // Fitted ahead into one of the four its capture thread keeps, or by the tick into one of its three.
    for (int slot = 0; slot < 2; ++slot)
        EXPECT_LE(pictures[slot].size(), 7u) << "pane " << slot << ": " << seen[slot] << " pictures shown";
}
}  // namespace
