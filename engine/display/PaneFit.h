#pragma once
#include <QImage>
#include <QSize>
#include <span>

#include "platform/media/PictureOverlay.h"
#include "platform/media/PlaneView.h"

// Pictures stretched to a pane's size with the nearest pixel, the pixels QPainter::drawImage draws
// without smoothing, in the format a screen takes without converting. Any thread.
namespace PaneFit {
// `picture` fitted to `size`. An alpha channel counts as drawn over black. Null for a null picture
// or an empty size. Written into `reuse` when it has that size and format and no other owner.
QImage Fit(const QImage& picture, QSize size, QImage reuse = QImage());

// A camera picture as it is to be shown: the view's row 0 is its top row (the stride negative for
// a picture stored bottom row first), each row read right to left when `mirror`.
struct Rows : ConstBgrView {
    bool mirror = false;
};
// `overlay`, made for a picture, as it lies over that picture fitted to `size`: each pane pixel
// takes the overlay pixel over the picture pixel it shows. Into `fitted`, reusing its storage.
void FitOverlay(const PictureOverlay& overlay, QSize size, PictureOverlay& fitted);
// Fit for such a picture with an overlay laid over it: `fittedOverlay` is the overlay fitted to
// `size` already (FitOverlay); null, or of another size, lays nothing over.
QImage Fit(const Rows& picture, const PictureOverlay* fittedOverlay, QSize size, QImage reuse = QImage());

// Of the fitted pictures a fitter keeps and writes into in turn (one on screen, one on its way there,
// one being made, ...), the one to fit the next picture into (moved from, then assigned): one nobody else
// holds any more, or else a fresh one in place of the oldest.
QImage& Spare(std::span<QImage> kept);
}  // namespace PaneFit
