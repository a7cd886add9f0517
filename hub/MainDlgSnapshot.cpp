// Snapshots of a camera.
#include <cstdio>

#include "engine/capture/CaptureGraph.h"
#include "engine/snapshot/Snapshot.h"
#include "hub/MainDlg.h"
#include "platform/app/Clock.h"
#include "platform/app/FolderWritable.h"

int64_t CMainDlg::OnSnapshot(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot to snap", lParam);
    // Free space is checked before the test for no slot, so a full disk is logged even when lParam
    // names none.
    if (m_diskGuard.SnapshotBelowMinimum(m_store.m_sysData.m_general)) {
        char text[96];
        std::snprintf(text, sizeof text, "Failed to snapshot because the free space is less than  %d MB",
                      m_store.m_sysData.m_general.m_nSnapMinFreeMB);
        AddLog(text);
        return kHubRefused;
    }
    // Nothing saved is never answered as done.
    if (lParam < 0 || m_state.availableCameras <= 0) return kHubRefused;
    // The empty folder names no place of its own; SnapshotFilePath gets the general settings
    // beside it.
    return TakeSnapshot(static_cast<int>(lParam), std::string()) == 1 ? kHubDone : kHubRefused;
}

// Returns 1 only when a file was written. The log line takes its name from m_slotSnapshotFileName,
// which SaveFrameAsJpeg has just filled, so it must come after that call.
int CMainDlg::TakeSnapshot(int slot, const std::string& folder) {
    if (!IsSlot(slot)) return 0;
    const std::string path = SnapshotFilePath(slot, m_store.m_sysData.m_general, folder, NowSeconds());
    if (path.empty() || SaveFrameAsJpeg(slot, path) != 1) return 0;
    AddLog("Grab the image to the file " + m_slotSnapshotFileName[static_cast<size_t>(slot)]);
    return 1;
}

// Finds the slot's camera, then its device, and saves that device's current picture. The slot's
// file name is cleared first and set again only at the end, so after a failure on a valid slot it
// is empty and never names an older snapshot.
int CMainDlg::SaveFrameAsJpeg(int slot, const std::string& path) {
    if (!IsSlot(slot)) return 0;
    std::string& last = m_slotSnapshotFileName[static_cast<size_t>(slot)];
    last.clear();
    const CCameraData* listed = CameraOfSlot(slot);
    if (!listed) return 0;
    // A copy, so the steps below do not depend on the pointer into the camera list.
    const CCameraData camera = *listed;
    const int d = camera.m_nDeviceIndex;
    // The index must pass this check before it is used on m_deviceCapture and m_deviceFrames.
    if (!IsDeviceIndex(d, m_nDeviceCount)) return 0;
    const CCaptureGraph* capture = m_deviceCapture[static_cast<size_t>(d)].get();
    // A camera that stopped delivering keeps its last picture: that picture is not a snapshot of now.
    if (!capture || !capture->IsRunning() || !capture->IsDelivering() ||
        m_deviceFrames[static_cast<size_t>(d)].NoSignalSince())
        return 0;
    const QImage shot = m_deviceFrames.Snapshot(d, camera, NowSeconds());
    if (shot.isNull()) return 0;
    std::string saved;
    if (std::string error; !SaveSnapshotFile(path, shot, &error, &saved)) {
        // A folder that cannot be written is said once; a file's own failure each time.
        if (!m_folders.ReportWriteFailure(FolderOfFile(path)))
            AddLog("Failed to save the snapshot file " + path + ": " + error);
        return 0;
    }
    // Keeps the name the save reported, not the path that was asked for.
    last = saved;
    return 1;
}
