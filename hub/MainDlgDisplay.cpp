// The live display: the view timer grabs and prepares pictures on its own thread, the UI thread
// hands them to the view and runs the camera tour.
#include <algorithm>
#include <memory>
#include <optional>

#include "camerasettings/AddCamWizard.h"
#include "engine/capture/CaptureGraph.h"
#include "engine/capture/NoSignalMark.h"
#include "engine/snapshot/Caption.h"
#include "hub/MainDlg.h"
#include "platform/app/Clock.h"
#include "ui/views/PanePicture.h"
#include "ui/views/ViewBase.h"

namespace {
// The highlight views show the frame without its caption.
bool ViewShowsCaption(int viewType) {
    return viewType != kViewGreenHighlight && viewType != kViewRedHighlight && viewType != kViewRegion;
}

// A frame (bottom row first) as a view that only turns or mirrors it shows it; nothing for the
// views drawn from motion.
std::optional<CPanePicture::Rows> RowsForView(const Frame& frame, int viewType) {
    if (!ViewShowsCaption(viewType) || frame.Empty()) return std::nullopt;
    const bool upright = viewType != kViewTopDown && viewType != kViewTopDownMirror;
    const bool mirror = viewType == kViewMirror || viewType == kViewTopDownMirror;
    if (upright)
        return CPanePicture::Rows{frame.TopRow(0), -static_cast<qsizetype>(frame.stride), frame.width,
                                  frame.height, mirror};
    return CPanePicture::Rows{frame.StoredRow(0), frame.stride, frame.width, frame.height, mirror};
}
}  // namespace

void CMainDlg::StartViewTimer() {
    for (auto& m : m_motion) m.ResetHighlightCounter();
    RebuildDisplaySnapshot();
    m_viewTimer.Start("view timer", std::chrono::milliseconds(100), [this] { ViewTick(); });
}

void CMainDlg::StopViewTimer() {
    m_viewTimer.Stop();
    m_picturesInFlight = false;
}

int64_t CMainDlg::OnRestartViewTimer(uint64_t, int64_t) {
    StopViewTimer();
    StartViewTimer();
    return kHubDone;
}

void CMainDlg::RebuildDisplaySnapshot() {
    auto snap = std::make_shared<DisplaySnapshot>();
    for (int d = 0; d < kMaxCaptureDevices; ++d) {
        const CCaptureGraph* capture = m_deviceCapture[static_cast<size_t>(d)].get();
        // Every running device stays current, shown or not: motion and recording read it too.
        if (capture && capture->IsRunning() && m_deviceFrames[static_cast<size_t>(d)].Width() > 0)
            snap->runningDevices.push_back(d);
    }
    if (m_bWizardPreview == 1 && m_pWizard) snap->wizardDevice = m_pWizard->DeviceIndex();
    if (m_pView) {
        const auto& cams = m_store.m_sysData.m_cameras;
        for (int slot : m_pView->PaneSlots()) {
            if (!IsSlot(slot) || m_slotDrawOn[static_cast<size_t>(slot)] != 1) continue;
            const int c = m_state.slotCamera[slot];
            if (c < 0 || c >= static_cast<int>(cams.size())) continue;
            const CCameraData& cam = cams[static_cast<size_t>(c)];
            const int d = cam.m_nDeviceIndex;
            if (!cam.IsEnabledAndAvailable() || d < 0 || d >= kMaxCaptureDevices) continue;
            if (std::find(snap->runningDevices.begin(), snap->runningDevices.end(), d) ==
                snap->runningDevices.end())
                continue;
            snap->shown.push_back({slot, d, cam.m_nViewType, cam, m_pView->PictureSize(slot)});
        }
    }
    std::atomic_store(&m_displaySnapshot, std::shared_ptr<const DisplaySnapshot>(std::move(snap)));
}

void CMainDlg::ViewTick() {
    auto snap = std::atomic_load(&m_displaySnapshot);
    if (!snap) return;
    for (int d : snap->runningDevices) {
        CCaptureGraph* capture = m_deviceCapture[static_cast<size_t>(d)].get();
        if (capture) m_deviceFrames[static_cast<size_t>(d)].Grab(*capture, 0);
    }
    if (snap->wizardDevice >= 0) DrawWizardPreviews(snap->wizardDevice);
    std::map<int, QImage> pictures, fitted;
    const int64_t now = NowSeconds();
    for (const DisplaySlot& shown : snap->shown) {
        const QSize& pane = shown.shownSize;
        CaptionPainter& caption = m_slotCaptions[static_cast<size_t>(shown.slot)];
        // Most panes show the frame turned or mirrored at its size or smaller: fitted straight
        // from the shared frame with the caption laid over, with no copy of the frame between.
        const DeviceFrames& frames = m_deviceFrames[static_cast<size_t>(shown.device)];
        const std::shared_ptr<const Frame> frame = frames.LatestShared();
        const std::optional<CPanePicture::Rows> rows =
            frame ? RowsForView(*frame, shown.viewType) : std::nullopt;
        // A camera that sends nothing new shows its last picture marked: drawn below, as rarely as that is.
        const std::optional<int64_t> lost = frames.NoSignalSince();
        if (rows && !lost && !pane.isEmpty() &&
            !(pane.width() > rows->width && pane.height() > rows->height)) {
            const double scale = static_cast<double>(pane.width()) / rows->width;
            const PictureOverlay* overlay =
                caption.Overlay(QSize(rows->width, rows->height), shown.camera, now, scale);
            // The caption changes once a second at most: fitted to the pane then, not per picture.
            FittedCaption& kept = m_slotFittedCaptions[static_cast<size_t>(shown.slot)];
            if (overlay && (kept.drawn != caption.OverlaysDrawn() || kept.overlay.width != pane.width() ||
                            kept.overlay.height != pane.height())) {
                CPanePicture::FitOverlay(*overlay, pane, kept.overlay);
                kept.drawn = caption.OverlaysDrawn();
            }
            if (overlay) overlay = &kept.overlay;
            QImage& spare = SpareFittedPicture(shown.slot);
            spare = CPanePicture::Fit(*rows, overlay, pane, std::move(spare));
            QImage picture = spare;
            fitted[shown.slot] = picture;
            pictures[shown.slot] = std::move(picture);
            continue;
        }
        QImage picture = DevicePicture(shown.device, shown.viewType);
        if (picture.isNull()) continue;
        // A pane larger than the picture gets it enlarged first, so the caption and the mark are
        // drawn at the size they are seen at, not enlarged with the picture; a smaller pane gets a
        // larger caption font that shrinks with the picture to its set size.
        const bool captioned = ViewShowsCaption(shown.viewType);
        if ((captioned || lost) && pane.width() > picture.width() && pane.height() > picture.height())
            picture = picture.scaled(pane, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (lost) MarkNoSignal(picture, *lost);
        if (captioned) {
            const double scale = pane.width() > 0 ? static_cast<double>(pane.width()) / picture.width() : 1.0;
            caption.Draw(picture, shown.camera, now, scale);
        }
        // Fitted here, where the picture was just drawn, the UI thread only copies it to the screen.
        QImage& spare = SpareFittedPicture(shown.slot);
        spare = CPanePicture::Fit(picture, shown.shownSize, std::move(spare));
        fitted[shown.slot] = spare;
        pictures[shown.slot] = std::move(picture);
    }
    // One batch at a time: a busy UI thread skips pictures instead of queueing them up.
    if (m_picturesInFlight.exchange(true)) return;
    QMetaObject::invokeMethod(this, [this, pictures = std::move(pictures), fitted = std::move(fitted)] {
        OnPicturesReady(pictures, fitted);
    });
}

QImage& CMainDlg::SpareFittedPicture(int slot) {
    std::array<QImage, 3>& kept = m_slotFittedPictures[static_cast<size_t>(slot)];
    // A picture the UI thread no longer holds is ours alone to write again; when every one is still
    // held, the fit makes a fresh one and the oldest kept is let go.
    auto spare = std::find_if(kept.begin(), kept.end(), [](const QImage& p) { return p.isDetached(); });
    if (spare == kept.end()) {
        std::rotate(kept.begin(), kept.begin() + 1, kept.end());
        spare = kept.end() - 1;
        *spare = QImage();
    }
    return *spare;
}

QImage CMainDlg::DevicePicture(int device, int viewType) {
    if (device < 0 || device >= kMaxCaptureDevices) return {};
    QImage picture;
    m_deviceFrames[static_cast<size_t>(device)].WithFrames([&](const Frame& latest, const Frame&) {
        if (latest.Empty()) return;
        picture = QImage(latest.width, latest.height, QImage::Format_BGR888);
        BgrView target{picture.bits(), picture.width(), picture.height(),
                       static_cast<int>(picture.bytesPerLine())};
        if (m_motion[static_cast<size_t>(device)].CopyFrameForView(viewType, ViewOf(latest), target) < 0)
            picture = QImage();
    });
    return picture;
}

void CMainDlg::OnPicturesReady(const std::map<int, QImage>& pictures, const std::map<int, QImage>& fitted) {
    m_picturesInFlight = false;
    if (m_exit.Exiting()) return;
    CycleCameras();
    if (m_pView) {
        // A batch made before a slot lost its camera must not bring that camera's picture back.
        std::map<int, QImage> shown = pictures;
        std::erase_if(shown, [this](const auto& p) { return m_state.IsEmptySlot(p.first); });
        m_pView->ShowPictures(shown, fitted);
    }
    RebuildDisplaySnapshot();
}

int CMainDlg::HighestFilledSlot(int otherwise) const {
    for (int s = kSlotCount - 1; s >= 0; --s)
        if (m_state.slotCamera[s] >= 0) return s;
    return otherwise;
}

void CMainDlg::StepTourForward() {
    const int cameras = static_cast<int>(m_store.m_sysData.m_cameras.size());
    auto advance = [&](int s) {
        int next = s + 1;
        return (s >= kSlotCount - 1 || next > cameras) ? 0 : next;
    };
    int slot = advance(m_state.currentSlot);
    // At most one round: with no filled slot the tour leaves the current slot as it was.
    for (int tries = 0; tries <= kSlotCount; ++tries) {
        if (IsSlot(slot) && m_state.slotCamera[slot] >= 0) {
            m_state.currentSlot = slot;
            return;
        }
        slot = advance(slot);
    }
}

void CMainDlg::StepTourBackward() {
    int slot = m_state.currentSlot - 1;
    m_state.currentSlot = slot < 0 ? HighestFilledSlot(m_state.currentSlot) : slot;
}

void CMainDlg::CycleCameras() {
    if (m_state.cycling != 1 || !m_pView) return;
    const auto& g = m_store.m_sysData.m_general;
    const LayoutRow& row = LayoutForKey(m_layoutKey);
    int period = 0;
    bool forward = true;
    if (row.viewClass == ViewClass::Single) {
        if (g.m_bTourOn[0] != 1) return;
        period = g.m_nCycle1Std;
    } else if (row.viewClass == ViewClass::Split) {
        if (g.m_bTourOn[6] != 1) return;
        forward = false;
        period = row.skinId == 636   ? g.m_nCycle3H
                 : row.skinId == 637 ? g.m_nCycle3V
                 : row.skinId == 638 ? g.m_nCycle4H
                                     : g.m_nCycle4V;
    } else {
        const bool wide = row.skinId == kSkinMulti1024;
        switch (row.paneCount) {
            case 1:
                period = wide ? g.m_nCycle1At1024 : g.m_nCycle1At800;
                break;
            case 4:
                period = wide ? g.m_nCycle4At1024 : g.m_nCycle4At800;
                forward = false;
                break;
            case 9:
                period = wide ? g.m_nCycle9At1024 : g.m_nCycle9At800;
                forward = false;
                break;
            default:
                m_bCycleArmed = 1;
                return;  // 16 panes: every camera is shown already
        }
    }
    if (period <= 0) return;  // a period of 0 means no tour
    const int64_t elapsed = ((NowSeconds() - m_state.cycleStart) % period + period) % period;
    m_pView->DrawCycleCountdown(period, static_cast<int>(elapsed));
    if (elapsed != 0) {
        m_bCycleArmed = 1;
        return;
    }
    if (m_bCycleArmed != 1) return;
    m_bCycleArmed = 0;
    forward ? StepTourForward() : StepTourBackward();
    AssignViewCameras();
    m_pView->RefreshButtons();
}

int64_t CMainDlg::OnNextCamera(uint64_t, int64_t) {
    const int old = m_state.currentSlot;
    int next = old + 1;
    if (old >= kSlotCount - 1 || next > m_state.availableCameras) next = 0;
    if (IsSlot(next) && m_state.slotCamera[next] < 0) {
        m_state.currentSlot = 0;
        RebuildSlotMap();
    } else {
        m_state.currentSlot = next;
    }
    AssignViewCameras();
    RefreshCurrentView();
    return kHubDone;
}

int64_t CMainDlg::OnPrevCamera(uint64_t, int64_t) {
    const int prev = m_state.currentSlot - 1;
    m_state.currentSlot = prev < 0 ? HighestFilledSlot(m_state.currentSlot) : prev;
    AssignViewCameras();
    RefreshCurrentView();
    return kHubDone;
}

int64_t CMainDlg::OnSelectCamera(uint64_t wParam, int64_t lParam) {
    int64_t slot = lParam;
    if (wParam == 1) {
        // A camera index: the slot that shows it, if any.
        slot = -2;
        for (int s = 0; s < kSlotCount; ++s)
            if (m_state.slotCamera[s] == lParam) slot = s;
        if (slot == -2) return kHubDone;
    }
    if (slot < 0)
        slot = HighestFilledSlot(m_state.currentSlot);
    else if (!IsSlot(slot))
        return Refuse("the selected slot", lParam);
    m_state.currentSlot = static_cast<int>(slot);
    AssignViewCameras();
    RefreshCurrentView();
    return kHubDone;
}

void CMainDlg::RestartPreview() {
    const CCameraData* cam = CameraOfSlot(m_state.currentSlot);
    if (!cam || !cam->IsEnabledAndAvailable() || cam->m_strType != "webcam") return;
    const int d = cam->m_nDeviceIndex;
    if (d < 0 || d >= kMaxCaptureDevices) return;
    if (CCaptureGraph* capture = m_deviceCapture[static_cast<size_t>(d)].get())
        m_deviceFrames[static_cast<size_t>(d)].Grab(*capture, cam->m_nViewType);
    m_timers.Kill(IDT_PREVIEW);
    StartViewTimer();
}
