#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

// The layouts both programs' view-mode choosers offer, one button each, top to bottom.
struct ViewModeChoice {
    int id;  // the button's control id
    const char* text;
    int viewNumber;  // what the button asks the main window to switch to
};
const std::vector<ViewModeChoice>& ViewModeChoices();

// The thin one-camera layout's button, which the viewer does not offer.
constexpr int kThinViewChoiceId = 2211;

// Top-left corner of a chooser of `dialog` size: centred in `workArea`, then moved right by 250
// pixels on a screen narrower than 1024 or lower than 768, else by 350, so the chooser and the main
// window's middle both stay in sight.
QPoint ViewModeChooserPosition(const QRect& workArea, const QSize& screen, const QSize& dialog);
