#include "engine/display/LiveDisplay.h"

#include <chrono>
#include <utility>

#include "engine/capture/DeviceFrames.h"
#include "engine/capture/NoSignalMark.h"
#include "engine/display/PaneFit.h"
#include "engine/display/ViewRows.h"
#include "engine/motion/MotionDevice.h"

QImage PictureForView(const DeviceFrames& frames, CMotionDevice& motion, int viewType) {
    QImage picture;
    frames.WithFrames([&](const Frame& latest, const Frame&) {
        if (latest.Empty()) return;
        picture = QImage(latest.width, latest.height, QImage::Format_BGR888);
        BgrView target{picture.bits(), picture.width(), picture.height(),
                       static_cast<int>(picture.bytesPerLine())};
        if (motion.CopyFrameForView(viewType, ViewOf(latest), target) < 0) picture = QImage();
    });
    return picture;
}

LiveDisplay::LiveDisplay(Sources sources) : m_sources(std::move(sources)) {}

bool LiveDisplay::Start(const char* name) {
    return m_timer.Start(name, std::chrono::milliseconds(100), [this] { Tick(); });
}

void LiveDisplay::Stop() {
    m_timer.Stop();
    {
        std::lock_guard lock(m_batchMutex);
        m_batch.reset();
    }
}

std::optional<LiveDisplay::Pictures> LiveDisplay::TakeBatch() {
    std::optional<Pictures> batch;
    {
        std::lock_guard lock(m_batchMutex);
        batch.swap(m_batch);
    }
    return batch;
}

void LiveDisplay::SetShown(Shown shown) {
    std::atomic_store(&m_shown, std::shared_ptr<const Shown>(std::make_shared<Shown>(std::move(shown))));
}

void LiveDisplay::Tick() {
    const std::shared_ptr<const Shown> shown = std::atomic_load(&m_shown);
    if (!shown) return;
    for (int d : shown->runningDevices) m_sources.grab(d);
    if (shown->wizardDevice >= 0) m_sources.wizardPreviews(shown->wizardDevice);
    {
        // The UI thread has not taken the last batch yet: no pane is drawn for one it would not get.
        std::lock_guard lock(m_batchMutex);
        if (m_batch) return;
    }
    Pictures pictures;
    const int64_t now = m_sources.now();
    for (const Pane& pane : shown->panes)
        if (IsSlot(pane.slot)) DrawPane(pane, now, pictures);
    {
        // Only this tick fills the batch, so none has come since the look above.
        std::lock_guard lock(m_batchMutex);
        m_batch = std::move(pictures);
    }
    m_sources.ready();
}

bool LiveDisplay::DrawPane(const Pane& shown, int64_t now, Pictures& pictures) {
    const QSize& pane = shown.shownSize;
    CaptionPainter& caption = m_captions[static_cast<size_t>(shown.slot)];
    // Most panes show the frame turned or mirrored at its size or smaller: fitted straight from the
    // shared frame with the caption laid over, with no copy of the frame between.
    const std::shared_ptr<const Frame> frame = m_sources.latest(shown.device);
    const std::optional<PaneFit::Rows> rows = frame ? RowsForView(*frame, shown.viewType) : std::nullopt;
    // A camera that sends nothing new shows its last picture marked: drawn below, as rarely as that is.
    const std::optional<int64_t> lost = m_sources.noSignalSince(shown.device);
    if (rows && !lost && !pane.isEmpty() && !(pane.width() > rows->width && pane.height() > rows->height)) {
        const double scale = static_cast<double>(pane.width()) / rows->width;
        const PictureOverlay* overlay =
            caption.Overlay(QSize(rows->width, rows->height), shown.camera, now, scale);
        // The caption changes with its text alone: fitted to the pane then, not per picture.
        FittedCaption& kept = m_fittedCaptions[static_cast<size_t>(shown.slot)];
        if (overlay && (kept.drawn != caption.OverlaysDrawn() || !kept.overlay ||
                        kept.overlay->width != pane.width() || kept.overlay->height != pane.height())) {
            auto fitted = std::make_shared<PictureOverlay>();
            PaneFit::FitOverlay(*overlay, pane, *fitted);
            kept.overlay = std::move(fitted);
            kept.drawn = caption.OverlaysDrawn();
        }
        const std::shared_ptr<const PictureOverlay> laid = overlay ? kept.overlay : nullptr;
        QImage fitted;
        if (shown.device >= 0 && shown.device < kMaxCaptureDevices) {
            FitAhead& ahead = m_fitAhead[static_cast<size_t>(shown.device)];
            ahead.Asks({rows->width, rows->height, shown.viewType, pane, laid});
            fitted = ahead.Take(*frame);
        }
        if (fitted.isNull()) {
            QImage& spare = SpareFitted(shown.slot);
            spare = PaneFit::Fit(*rows, laid.get(), pane, std::move(spare));
            fitted = spare;
        }
        pictures.fitted[shown.slot] = fitted;
        pictures.drawn[shown.slot] = std::move(fitted);
        return true;
    }
    QImage picture = m_sources.picture(shown.device, shown.viewType);
    if (picture.isNull()) return false;
    // A pane larger than the picture gets it enlarged first, so the caption and the mark are drawn
    // at the size they are seen at, not enlarged with the picture; a smaller pane gets a larger
    // caption font that shrinks with the picture to its set size.
    const bool captioned = ViewShowsCaption(shown.viewType);
    if ((captioned || lost) && pane.width() > picture.width() && pane.height() > picture.height())
        picture = picture.scaled(pane, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (lost) MarkNoSignal(picture, *lost);
    if (captioned) {
        const double scale = pane.width() > 0 ? static_cast<double>(pane.width()) / picture.width() : 1.0;
        caption.Draw(picture, shown.camera, now, scale);
    }
    // Fitted here, where the picture was just drawn, the UI thread only copies it to the screen.
    QImage& spare = SpareFitted(shown.slot);
    spare = PaneFit::Fit(picture, pane, std::move(spare));
    pictures.fitted[shown.slot] = spare;
    pictures.drawn[shown.slot] = std::move(picture);
    return true;
}

std::function<void(Frame&)> LiveDisplay::CaptureWork(int device) {
    if (device < 0 || device >= kMaxCaptureDevices) return {};
    return m_fitAhead[static_cast<size_t>(device)].CaptureWork();
}

QImage& LiveDisplay::SpareFitted(int slot) {
    return PaneFit::Spare(m_fittedPictures[static_cast<size_t>(slot)]);
}
