/*
 * Answers two layout questions: whether the screen is big enough for the large views, and how far
 * a view's rectangle must grow for its direct child widgets to fit whole.
 */
#include "ui/views/ViewPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {
QSize& ScreenSizeForTest() {
    static QSize size;
    return size;
}
}  // namespace

bool ScreenTakesLargeLayouts() {
    QSize size = ScreenSizeForTest();
    if (size.isEmpty()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return false;
        size = screen->size();
    }
    return size.width() >= 1024 && size.height() >= 768;
}

void SetScreenSizeForTest(QSize size) {
    ScreenSizeForTest() = size;
}

QRect HoldingControls(const QRect& place, const QWidget* view, const QSize& window) {
    QRect holding = place;
    for (const QWidget* control : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isWindow()) continue;
        // Child geometry is relative to the view: with place starting at x 10 and ending at 109, a
        // child whose right edge is 104 moves the right edge to 114.
        const QRect at = control->geometry().translated(place.topLeft());
        holding.setRight(std::max(holding.right(), at.right()));
        holding.setBottom(std::max(holding.bottom(), at.bottom()));
    }
    return holding & QRect(QPoint(0, 0), window);
}
