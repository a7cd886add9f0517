/*
 * Holds the table that the chooser's buttons are built from, in display order, and works out where
 * the chooser opens.
 */
#include "ui/dialogs/ViewModeChoices.h"

const std::vector<ViewModeChoice>& ViewModeChoices() {
    // Ids skip 2211 and view numbers follow no order, so neither can be computed from a row's
    // position.
    static const std::vector<ViewModeChoice> kChoices = {
        {kThinViewChoiceId, "1 Camera [Thin]", 15},
        {2200, "1 Camera [Standard]", 1},
        {2201, "1 Camera [Large]", 14},
        {2202, "1 Camera [800*600]", 12},
        {2203, "1 Camera [1024*768]", 13},
        {2204, "3 Camera [Vertical]", 2},
        {2205, "3 Camera [Horizontal]", 3},
        {2206, "4 Camera [Vertical]", 4},
        {2207, "4 Camera [Horizontal]", 5},
        {2208, "4 Camera [800*600]", 6},
        {2209, "4 Camera [1024*768]", 9},
        {2210, "9 Camera [800*600]", 7},
        {2212, "9 Camera [1024*768]", 10},
        {2213, "16 Camera [800*600]", 8},
        {2214, "16 Camera [1024*768]", 11},
    };
    return kChoices;
}

QPoint ViewModeChooserPosition(const QRect& workArea, const QSize& screen, const QSize& dialog) {
    const QPoint centred = workArea.center() - QPoint(dialog.width() / 2, dialog.height() / 2);
    // On a full 800 by 600 work area a dialog 280 wide is centred at x = 259; adding 250 ends it
    // at 789, on the screen, where 350 would run past the edge.
    const bool small = screen.width() < 1024 || screen.height() < 768;
    return centred + QPoint(small ? 250 : 350, 0);
}
