#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QTest>
#include <memory>

#include "FakeHub.h"
#include "UiTestApp.h"
#include "engine/layout/LayoutTable.h"
#include "tests/kit/WaitUntil.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinButtonBase.h"
#include "ui/views/GUITabST.h"

namespace {

// Collects the rectangles a widget is asked to repaint.
class PaintWatch : public QObject {
public:
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

class SingleView : public ::testing::Test {
protected:
    void SetUp() override { UiApp(); }

    CGUITabST& Open(const std::string& key) {
        view = std::make_unique<CGUITabST>(hub.Link(), LayoutForKey(key), nullptr);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return *view;
    }
    CSkinButtonBase* Indicator(int id) { return FindControl<CSkinButtonBase>(view.get(), id); }

    FakeHub hub;
    std::unique_ptr<CGUITabST> view;
};

// The shown camera's indicator shows its own count, never another camera's, with the digits at
// their place on the action's colour.
TEST_F(SingleView, DelayCountdownDrawsTheShownCamerasCountAtItsPlace) {
    const struct {
        const char* layout;
        const char* action;
        int id;
        QPoint spot;
        QRgb background;
    } cases[] = {
        {"st", "record", 2190, {50, 3}, qRgb(0x0C, 0x83, 0xD3)},
        {"st", "alert", 2189, {50, 3}, qRgb(0xD3, 0x0C, 0x52)},
        {"st", "snap", 2192, {30, 3}, qRgb(0x9B, 0x33, 0x0A)},
        {"stmini", "monitor", 2191, {30, 3}, qRgb(0x09, 0x70, 0x32)},
        {"stmini", "snap", 2192, {10, 3}, qRgb(0x9B, 0x33, 0x0A)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.action);
        hub.Cameras(2);
        hub.state.currentSlot = 1;
        Open(c.layout);
        CSkinButtonBase* indicator = Indicator(c.id);
        ASSERT_NE(indicator, nullptr);
        indicator->show();
        const QImage before = indicator->grab().toImage();
        view->DrawDelayCountdown(7, c.action, 1);
        view->DrawDelayCountdown(15, c.action, 0);  // the other camera's count
        EXPECT_EQ(indicator->text().toStdString(), "7  ");
        const QImage shot = indicator->grab().toImage();
        EXPECT_EQ(shot.pixel(c.spot) & 0xFFFFFF, c.background & 0xFFFFFF);
        int firstWhite = -1;  // the digits' leftmost column
        for (int x = 0; x < shot.width() && firstWhite < 0; ++x)
            for (int y = 0; y < shot.height(); ++y)
                if ((shot.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF && shot.pixel(x, y) != before.pixel(x, y)) {
                    firstWhite = x;
                    break;
                }
        EXPECT_GE(firstWhite, c.spot.x());
        EXPECT_LE(firstWhite, c.spot.x() + 4) << "the digits start at their place, not centred";
    }
}

// A new tour count repaints all of its digits, whose top sits at the countdown's point.
TEST_F(SingleView, TourCountdownRepaintsItsWholeText) {
    hub.Cameras(2);
    Open("st");
    PaintWatch watch;
    view->installEventFilter(&watch);
    view->DrawCycleCountdown(30, 3);
    WaitUntil([&] { return !watch.painted.isEmpty(); });
    const QFontMetrics fm([] {
        QFont f;
        f.setPixelSize(13);
        return f;
    }());
    const QRect digits(QPoint(18, 26), QSize(fm.horizontalAdvance("27"), fm.height()));
    EXPECT_TRUE(watch.painted.contains(digits)) << "the repainted area misses part of the digits";
    view->removeEventFilter(&watch);
}

// The camera tab is the tab shown: it takes no click yet shows its picture, leaving no gap in the row.
TEST_F(SingleView, TheCameraTabShowsItsPictureAndTakesNoClick) {
    hub.Cameras(1);
    for (const char* layout : {"st", "longl", "stmini"}) {
        Open(layout);
        auto* tab = FindControl<CSkinButtonBase>(view.get(), 1140);
        ASSERT_NE(tab, nullptr) << layout;
        EXPECT_TRUE(tab->isVisibleTo(view.get())) << layout;
        EXPECT_FALSE(tab->isEnabled()) << layout;
        EXPECT_EQ(tab->ShownPictureId(), 227) << layout;
    }
}

}  // namespace
