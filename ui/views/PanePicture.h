#pragma once
#include <QImage>
#include <QSize>
#include <QWidget>
#include <utility>

#include "engine/display/PaneFit.h"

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

    // The pane fit (engine/display/PaneFit.h), under the names the views and their tests use.
    using Rows = PaneFit::Rows;
    static QImage Fit(const QImage& picture, QSize size, QImage reuse = QImage()) {
        return PaneFit::Fit(picture, size, std::move(reuse));
    }
    static void FitOverlay(const PictureOverlay& overlay, QSize size, PictureOverlay& fitted) {
        PaneFit::FitOverlay(overlay, size, fitted);
    }
    static QImage Fit(const Rows& picture, const PictureOverlay* fittedOverlay, QSize size,
                      QImage reuse = QImage()) {
        return PaneFit::Fit(picture, fittedOverlay, size, std::move(reuse));
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;     // as given
    QImage m_fitted;      // m_picture at the pane's size in device pixels, once painted
    bool m_stale = true;  // m_fitted shows an older picture
};
