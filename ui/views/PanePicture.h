#pragma once
#include <QImage>
#include <QSize>
#include <QWidget>

#include "platform/media/PictureOverlay.h"

// One pane of a view: the newest picture of the slot it shows, stretched over the pane, black
// before the first. Each picture is fitted to the pane once (off the UI thread by whoever made it,
// else at its first paint) and painted pixel for pixel from then on. The pane is opaque, so a new
// picture repaints this pane alone and nothing beneath it. UI thread only.
class CPanePicture : public QWidget {
    Q_OBJECT
public:
    CPanePicture(int controlId, QWidget* parent);

    // Shows `picture` from the next paint on; a null picture shows black. `fitted`, when it has
    // the pane's size, is the picture fitted already and painted as it is.
    void SetPicture(const QImage& picture, const QImage& fitted = QImage());

    // `picture` stretched to `size` with the nearest pixel, the pixels QPainter::drawImage draws
    // without smoothing, in the format a screen takes without converting. An alpha channel counts
    // as drawn over black. Null for a null picture or an empty size. Written into `reuse` when it
    // has that size and format and no other owner. Any thread.
    static QImage Fit(const QImage& picture, QSize size, QImage reuse = QImage());

    // A camera picture as it is to be shown: width x height pixels of blue, green, red, the top
    // row at `top` and each next one `step` bytes on (negative for a picture stored bottom row
    // first), each row read right to left when `mirror`.
    struct Rows {
        const uchar* top = nullptr;
        qsizetype step = 0;
        int width = 0, height = 0;
        bool mirror = false;
    };
    // `overlay`, made for a picture, as it lies over that picture fitted to `size`: each pane pixel
    // takes the overlay pixel over the picture pixel it shows. Into `fitted`, reusing its storage.
    static void FitOverlay(const PictureOverlay& overlay, QSize size, PictureOverlay& fitted);
    // Fit for such a picture with an overlay laid over it: `fittedOverlay` is the overlay fitted
    // to `size` already (FitOverlay); null, or of another size, lays nothing over.
    static QImage Fit(const Rows& picture, const PictureOverlay* fittedOverlay, QSize size,
                      QImage reuse = QImage());

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;     // as given
    QImage m_fitted;      // m_picture at the pane's size in device pixels, once painted
    bool m_stale = true;  // m_fitted shows an older picture
};
