// Recording and snapshots of a slot's camera.
#include <QEventLoop>
#include <cstdio>
#include <optional>
#include <thread>

#include "platform/app/DiskSpace.h"
#include "platform/app/NamedThread.h"
#include "platform/app/TempFile.h"
#include "viewer/FileNames.h"
#include "viewer/MainDlg.h"

namespace kelview {
namespace {
constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 240;
// A JPEG starts with the start-of-image marker; anything else (a refusal text, scrambled bytes) is
// not kept as a snapshot.
bool LooksLikeJpeg(const std::string& body) {
    return body.size() >= 2 && static_cast<uint8_t>(body[0]) == 0xFF && static_cast<uint8_t>(body[1]) == 0xD8;
}

bool EnoughSpace(int check, const std::string& folder, int limitMB) {
    if (check != 1) return true;
    return FreeDiskSpaceKB(folder) >= int64_t{limitMB} * 1024;  // an unknown free space (-1) refuses
}
}  // namespace

int64_t CMainDlg::OnStartRecord(int64_t slot) {
    if (slot < 0 || slot >= kSlots) return 0;
    const int s = static_cast<int>(slot);
    if (m_state.recording[s] == 1) return 0;  // already recording: its file stays as it is
    const CGeneralData& g = m_Store.m_sysData.m_General;
    m_astrVideoFile[s] = MakeVideoFileName(s, g.m_strVideoFolder, g.m_strVideoNameFormat, LocalNow());
    StartRecording(s);
    RefreshView();
    return 0;
}

int CMainDlg::StartRecording(int slot) {
    const CGeneralData& g = m_Store.m_sysData.m_General;
    if (m_astrVideoFile[slot].empty())
        m_astrVideoFile[slot] =
            MakeVideoFileName(slot, g.m_strVideoFolder, g.m_strVideoNameFormat, LocalNow());
    if (!EnoughSpace(g.m_bVideoFreeSpaceCheck, g.m_strVideoFolder, g.m_nVideoFreeSpaceMB)) return 0;
    m_recorders[slot]->Stop();  // the writer is set up while no thread writes it
    CAviFileWriter& w = m_aWriters[slot];
    w.SetCodec(g.m_strCodecName, static_cast<uint32_t>(g.m_dwCodecHandler),
               static_cast<uint32_t>(g.m_dwStreamType));
    w.SetRate(std::clamp(g.m_nFramesPerSecond, 1, 5));
    w.InitFrameFormat(kFrameWidth, kFrameHeight);
    w.SetFileName(m_astrVideoFile[slot]);
    w.EnsureExtension();
    // Near 2 GB the recording goes on in a file named for that moment.
    w.SetRolloverNamer([slot, folder = g.m_strVideoFolder, format = g.m_strVideoNameFormat] {
        return MakeVideoFileName(slot, folder, format, LocalNow());
    });
    // The file is made with the first picture, so a recording without a connection leaves none.
    const int run = ++m_recordingRuns[slot];
    m_recorders[slot]->Start([this, slot, run] {
        QMetaObject::invokeMethod(
            this, [this, slot, run] { OnRecordingEnded(slot, run); }, Qt::QueuedConnection);
    });
    m_state.recording[slot] = 1;
    return 1;
}

void CMainDlg::OnRecordingEnded(int slot, int run) {
    if (run != m_recordingRuns[slot] || m_state.recording[slot] != 1) return;  // one since stopped
    m_recorders[slot]->Stop();
    m_astrVideoFile[slot] = m_recorders[slot]->FileName();
    m_state.recording[slot] = 0;
    RefreshView();
}

int64_t CMainDlg::OnStopRecord(int64_t slot) {
    if (slot < 0 || slot >= kSlots) return -1;
    const int s = static_cast<int>(slot);
    if (m_state.recording[s] == 1) {
        m_state.recording[s] = 0;
        m_recorders[s]->Stop();
    }
    RefreshView();
    return 0;
}

int CMainDlg::StopAllRecordings() {
    for (int s = 0; s < kSlots; ++s)
        if (m_state.recording[s] == 1) SendMessage(UWM_STOP_RECORD, 0, s);
    return 1;
}

int64_t CMainDlg::OnSnapshot(int64_t slot) {
    const CGeneralData& g = m_Store.m_sysData.m_General;
    if (!EnoughSpace(g.m_bSnapshotFreeSpaceCheck, g.m_strSnapshotFolder, g.m_nSnapshotFreeSpaceMB)) return -1;
    if (slot == -1) return 0;
    if (slot < 0 || slot >= kSlots) return -1;
    const int s = static_cast<int>(slot);
    const std::string path =
        MakeSnapshotFileName(s, g.m_strSnapshotFolder, g.m_strSnapshotNameFormat, LocalNow());
    // Only a lack of space refuses; a snapshot the server did not give is answered like one taken.
    SaveSnapshotFile(path, s);
    return 0;
}

void CMainDlg::RunBesideTheWindow(const char* threadName, const std::function<void()>& work) {
    // The window keeps painting and its timers run meanwhile; clicks wait, so nothing re-enters the
    // hub.
    QEventLoop wait;
    std::jthread worker = StartNamedThread(threadName, [&] {
        work();
        QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
    });
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}

int CMainDlg::FetchImageOverSocket(int camera, std::string& body) {
    const auto& entries = m_Store.m_sysData.m_vecCameraUrls;
    if (camera < 0 || static_cast<size_t>(camera) >= entries.size()) return 0;
    FetchOptions options;
    options.timeoutMs = m_nNetTimeoutMs;
    std::optional<std::string> got;
    RunBesideTheWindow("http: snapshot",
                       [&, entry = entries[camera]] { got = FetchPicture(entry, options); });
    if (!got) return 0;
    body = std::move(*got);
    return 1;
}

int CMainDlg::SaveSnapshotFile(const std::string& path, int slot) {
    std::string body;
    if (FetchImageOverSocket(m_anSlotCamera[slot], body) != 1 || !LooksLikeJpeg(body)) return 0;
    // Written whole beside its name, synced and placed by rename, so a crash never leaves half a
    // picture under it; a taken name (the clock went back, two snapshots in one second) gives
    // NAME-1.jpg. On a thread of its own: a slow disk never stalls the window.
    bool created = false, saved = false;
    RunBesideTheWindow("file: snapshot", [&] {
        TempFile file(path, 0644);
        created = file.Created();
        if (!created || !file.Write(body.data(), body.size())) return;
        if (m_snapshotDiskGate) m_snapshotDiskGate(file.Path());
        saved = file.Place(Placing::FreeName, true);
    });
    if (!created) m_strError = "Cannot create the snapshot file:" + path + ".";
    return saved ? 1 : 0;
}

}  // namespace kelview
