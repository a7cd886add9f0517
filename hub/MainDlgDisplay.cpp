// The live display: the hub tells the display object what is shown, the display makes the
// pictures on its own thread, and the UI thread hands them to the view and runs the camera tour.
#include <algorithm>

#include "camerasettings/AddCamWizard.h"
#include "engine/capture/CaptureGraph.h"
#include "engine/display/CameraTour.h"
#include "hub/MainDlg.h"
#include "platform/app/Clock.h"
#include "ui/views/ViewBase.h"

// Tells m_display what to draw and brings its finished pictures to the view.
// RebuildDisplaySnapshot collects the running devices and the panes that can be drawn;
// OnPicturesReady takes a batch, moves the camera tour on, shows the pictures and rebuilds the
// snapshot for the next ones. The tour and the camera commands change m_state.currentSlot and then
// call AssignViewCameras so that the panes follow. StartViewTimer rebuilds before it starts the
// display, which would otherwise begin with an outdated snapshot.
void CMainDlg::StartViewTimer() {
    m_deviceFrames.ResetHighlights();
    RebuildDisplaySnapshot();
    m_display.Start("view timer");
}

void CMainDlg::StopViewTimer() {
    m_display.Stop();
}

void CMainDlg::RebuildDisplaySnapshot() {
    LiveDisplay::Shown shown;
    for (int d = 0; d < kMaxCaptureDevices; ++d) {
        const CCaptureGraph* capture = m_deviceCapture[static_cast<size_t>(d)].get();
        // Every running device stays current, shown or not: motion and recording read it too.
        if (capture && capture->IsRunning() && m_deviceFrames[static_cast<size_t>(d)].Width() > 0)
            shown.runningDevices.push_back(d);
    }
    if (m_bWizardPreview == 1 && m_pWizard) shown.wizardDevice = m_pWizard->DeviceIndex();
    if (m_pView) {
        const auto& cams = m_store.m_sysData.m_cameras;
        for (int slot : m_pView->PaneSlots()) {
            // A pane is left out, not drawn empty, when its slot's drawing is off, it has no
            // camera, or the camera is disabled or has no valid device.
            if (!IsSlot(slot) || m_slotDrawOn[static_cast<size_t>(slot)] != 1) continue;
            const int c = m_state.slotCamera[slot];
            if (c < 0 || c >= static_cast<int>(cams.size())) continue;
            const CCameraData& cam = cams[static_cast<size_t>(c)];
            const int d = cam.m_nDeviceIndex;
            if (!cam.IsEnabledAndAvailable() || d < 0 || d >= kMaxCaptureDevices) continue;
            // Keeps the rule that the device of each listed pane is also in runningDevices.
            if (std::find(shown.runningDevices.begin(), shown.runningDevices.end(), d) ==
                shown.runningDevices.end())
                continue;
            shown.panes.push_back({slot, d, cam.m_nViewType, cam, m_pView->PictureSize(slot)});
        }
    }
    m_display.SetShown(std::move(shown));
}

void CMainDlg::OnPicturesReady() {
    // Taken even while the hub is exiting and then dropped, so a finished batch does not stay
    // behind in the display.
    const std::optional<LiveDisplay::Pictures> batch = m_display.TakeBatch();
    if (!batch || m_exit.Exiting()) return;
    const LiveDisplay::Pictures& pictures = *batch;
    // The tour moves before the empty slots are filtered out, and the snapshot is rebuilt last, so
    // a step made here is already in what the display draws next.
    CycleCameras();
    if (m_pView) {
        // A batch made before a slot lost its camera must not bring that camera's picture back.
        std::map<int, QImage> shown = pictures.drawn;
        std::erase_if(shown, [this](const auto& p) { return m_state.IsEmptySlot(p.first); });
        m_pView->ShowPictures(shown, pictures.fitted);
    }
    RebuildDisplaySnapshot();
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
        // The split layouts share the switch m_bTourOn[6] but have a period each; a skin id not
        // named here uses m_nCycle4V.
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
    // The second remainder keeps the result in 0 to period - 1 even if the clock was set back.
    // With a period of 10, 23 seconds give 3, and -3 gives -3, then 7.
    const int64_t elapsed = ((NowSeconds() - m_state.cycleStart) % period + period) % period;
    m_pView->DrawCycleCountdown(period, static_cast<int>(elapsed));
    if (elapsed != 0) {
        m_bCycleArmed = 1;
        return;
    }
    // Many batches can arrive within the second in which elapsed is 0, and only the first may
    // step. With a period of 5 the step disarms the flag, and the next batch with elapsed 1 to 4
    // arms it again.
    if (m_bCycleArmed != 1) return;
    m_bCycleArmed = 0;
    const int cameras = static_cast<int>(m_store.m_sysData.m_cameras.size());
    m_state.currentSlot = forward ? TourStepForward(m_state.slotCamera, m_state.currentSlot, cameras)
                                  : TourStepBackward(m_state.slotCamera, m_state.currentSlot);
    AssignViewCameras();
    m_pView->RefreshButtons();
}

int64_t CMainDlg::OnNextCamera(uint64_t, int64_t) {
    const int old = m_state.currentSlot;
    int next = old + 1;
    // Equality is let through: with 3 cameras in slots 0 to 2 and slot 2 current, next is 3. Slot
    // 3 is empty, so the branch below returns to slot 0 and rebuilds the map.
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
    m_state.currentSlot = TourStepBackward(m_state.slotCamera, m_state.currentSlot);
    AssignViewCameras();
    RefreshCurrentView();
    return kHubDone;
}

int64_t CMainDlg::OnSelectCamera(uint64_t wParam, int64_t lParam) {
    int64_t slot = lParam;
    if (wParam == 1) {
        // A camera index: the slot that shows it, if any.
        slot = -2;
        // The loop does not stop at a match, so if several slots show the camera, the last one is
        // selected.
        for (int s = 0; s < kSlotCount; ++s)
            if (m_state.slotCamera[s] == lParam) slot = s;
        // Must come before the test for a negative slot, or a camera that no slot shows would
        // select the highest filled slot instead of changing nothing.
        if (slot == -2) return kHubDone;
    }
    if (slot < 0)
        slot = HighestFilledSlot(m_state.slotCamera, m_state.currentSlot);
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
    // Reached only with a webcam that has a valid device index. The early returns leave
    // IDT_PREVIEW set, so the preview can be tried again.
    m_timers.Kill(IDT_PREVIEW);
    StartViewTimer();
}
