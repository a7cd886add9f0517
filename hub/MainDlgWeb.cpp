// Publishing cameras through the web server: its start and stop, the pages of its home folder and
// the export of the published cameras' pictures.
#include <sys/stat.h>

#include <QMetaObject>

#include "core/AppPath.h"
#include "engine/capture/CaptureGraph.h"
#include "engine/capture/NoSignalMark.h"
#include "engine/motion/ImageView.h"
#include "engine/snapshot/FramePicture.h"
#include "engine/snapshot/Snapshot.h"
#include "hub/MainDlg.h"
#include "netserver/web/WebPages.h"
#include "netserver/web/WebPictures.h"
#include "netserver/web/WebServerSnapshot.h"
#include "platform/app/Clock.h"
#include "platform/app/MessageBox.h"

namespace {
const char* const kWebFilesFailed =
    "Failed to create the webserver files for the remote services.The sysdata files may be corrupted.Please "
    "run "
    "the setup program again";

std::string StartMessage(const std::string& camera, bool ok) {
    return "Start the Remote Video Monitoring for the camera - " + camera +
           (ok ? " successfully." : " failed.");
}

}  // namespace

int64_t CMainDlg::OnStartMonitor(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot to publish", lParam);
    const int slot = static_cast<int>(lParam);
    if (slot < 0 || m_state.IsEmptySlot(slot)) return kHubRefused;  // no camera to publish
    const std::string name = CameraNameOfSlot(slot);
    if (m_store.m_sysData.m_remoteMonitor.m_bEnabled != 1) {
        // The service is switched off: nothing is published, whoever asks.
        AddLog(StartMessage(name, false));
        return kHubRefused;
    }
    const int files = CreateWebFiles(slot);
    std::string message;
    int64_t result = kHubRefused;
    if (files == 1) {
        message = StartMessage(name, true);
        result = kHubDone;
        WriteWebCameraImages();  // the new camera's picture and the others' new numbers at once
    } else if (files == 0) {
        m_state.slotMonitoring[slot] = 1;
        const bool started = StartWebServer();
        message = StartMessage(name, started);
        if (started)
            result = kHubDone;
        else
            m_state.slotMonitoring[slot] = 0;
    }
    PublishMonitoredCameraCount();
    if (!message.empty()) AddLog(message);
    return result;
}

int64_t CMainDlg::OnStopMonitor(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot to stop publishing", lParam);
    if (lParam < 0 || m_state.slotMonitoring[lParam] != 1) return kHubRefused;
    const int slot = static_cast<int>(lParam);
    m_state.slotMonitoring[slot] = 0;
    MakeFolder(m_store.m_sysData.m_remoteMonitor.m_strHomeDir);
    const bool pages = PrepareWebPages();
    // Every failed withdrawal is logged; a home folder that cannot be written is named once as the cause.
    if (!pages) {
        m_folders.ReportWriteFailure(m_store.m_sysData.m_remoteMonitor.m_strHomeDir);
        AddLog(kWebFilesFailed);
    }
    // Even without fresh pages the server stops with its last camera.
    if (CountMonitoredCameras() == 0)
        StopWebServer();
    else
        WriteWebCameraImages();  // its picture withdrawn, the others renumbered at once
    PublishMonitoredCameraCount();
    if (!pages) return kHubRefused;
    AddLog("Stop the Remote Video Monitoring for the camera - " + CameraNameOfSlot(slot) + " successfully.");
    return kHubDone;
}

int CMainDlg::CreateWebFiles(int slot) {
    m_state.slotMonitoring[slot] = 1;
    const std::string& home = m_store.m_sysData.m_remoteMonitor.m_strHomeDir;
    MakeFolder(home);
    if (!PrepareWebPages()) {
        m_state.slotMonitoring[slot] = 0;
        // A folder this user may not write is told as such; the setup advice is for damaged files.
        if (m_folders.CheckWritable(home)) {
            AddLog(kWebFilesFailed);
            MessageBox(kHubBoxTitle, kWebFilesFailed);
        }
        return -1;
    }
    return m_bWebImageTimer == 1 ? 1 : 0;
}

bool CMainDlg::StartWebServer() {
    const CRemoteMonitorData& rm = m_store.m_sysData.m_remoteMonitor;
    const int port = rm.m_nPort;
    const bool started =
        port >= 1 && port <= 65535 &&
        m_webServer.Start(port, std::make_shared<const WebServerSettings>(
                                    MakeWebServerSettings(m_store.m_sysData, CountMonitoredCameras())));
    if (!started) {
        if (m_nPortErrorShown <= 3) {
            ++m_nPortErrorShown;
            MessageBox(kHubBoxTitle,
                       "The web server port:" + std::to_string(port) +
                           " may have been used.Please try to use another port for remote video "
                           "monitoring.");
        }
        return false;
    }
    if (m_bWebImageTimer == 0) {
        m_timers.SetPosting(IDT_WEB_IMAGE, WebPicturePeriodMs(rm.m_nFps), UWM_WEB_IMAGE_TICK);
        m_bWebImageTimer = 1;
    }
    WriteWebCameraImages();  // the first pictures without waiting a tick; an earlier run's go
    return true;
}

bool CMainDlg::StopWebServer() {
    if (m_bWebImageTimer != 1) return true;
    m_webServer.Stop();  // every serving thread is joined
    m_timers.Kill(IDT_WEB_IMAGE);
    m_bWebImageTimer = 0;
    RemoveWebPictures(m_store.m_sysData.m_remoteMonitor.m_strHomeDir);
    m_webLog.Drain();
    return true;
}

bool CMainDlg::PrepareWebPages() {
    const CRemoteMonitorData& rm = m_store.m_sysData.m_remoteMonitor;
    const bool copied = CopyWebPages(GetAppPath(0) + "sysdata", rm.m_strHomeDir, CountMonitoredCameras(),
                                     rm.m_nRefreshWay, rm.m_bAuthorization == 1);
    // The settings dialog calls this after OK: the serving threads take its settings from here on.
    PublishMonitoredCameraCount();
    return copied;
}

int64_t CMainDlg::OnWebImageTick(uint64_t, int64_t) {
    WriteWebCameraImages();
    return kHubDone;
}

bool CMainDlg::WriteWebCameraImages() {
    if (m_bWebImageTimer != 1) return true;
    std::vector<Frame> pictures;
    for (int s = 0; s < kSlotCount; ++s) {
        if (m_state.slotCamera[s] == -1 || m_state.slotMonitoring[s] != 1) continue;
        const CCameraData* cam = CameraOfSlot(s);
        if (!cam || cam->m_strType != "webcam" || cam->m_nDeviceIndex == -1) continue;
        // What a browser sees is what a snapshot holds; a stopped camera has no current picture.
        const int d = DeviceIndexOfSlot(s);
        pictures.push_back(IsCaptureRunning(d) ? m_deviceFrames.WebPicture(d, *cam, NowSeconds()) : Frame{});
    }
    ExportWebPictures(m_store.m_sysData.m_remoteMonitor.m_strHomeDir, pictures);
    return true;
}

void CMainDlg::PublishMonitoredCameraCount() {
    m_webServer.UpdateSettings(std::make_shared<const WebServerSettings>(
        MakeWebServerSettings(m_store.m_sysData, CountMonitoredCameras())));
}
