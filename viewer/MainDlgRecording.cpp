// Recording and snapshots of a slot's camera.
#include <fcntl.h>
#include <unistd.h>

#include <QEventLoop>
#include <cstdio>
#include <thread>

#include "platform/app/DiskSpace.h"
#include "platform/app/NamedThread.h"
#include "platform/app/NewFile.h"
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
    m_abFileDue[slot] = true;
    m_state.recording[slot] = 1;
    return 1;
}

bool CMainDlg::OpenRecordingFile(int slot) {
    CAviFileWriter& w = m_aWriters[slot];
    m_abFileDue[slot] = false;
    if (w.Open() < 0) {
        std::fprintf(stderr, "kelview: %s\n", w.StatusText().c_str());
        w.Release();
        return false;
    }
    m_astrVideoFile[slot] = w.FileName();
    if (!w.Notice().empty()) std::fprintf(stderr, "kelview: %s\n", w.Notice().c_str());
    return true;
}

int64_t CMainDlg::OnStopRecord(int64_t slot) {
    if (slot < 0 || slot >= kSlots) return -1;
    const int s = static_cast<int>(slot);
    if (m_state.recording[s] == 1) {
        m_state.recording[s] = 0;
        m_abFileDue[s] = false;
        m_aWriters[s].Release();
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

int CMainDlg::FetchImageOverSocket(int camera, std::string& body) {
    const auto& entries = m_Store.m_sysData.m_vecCameraUrls;
    if (camera < 0 || static_cast<size_t>(camera) >= entries.size()) return 0;
    FetchOptions options;
    options.timeoutMs = m_nNetTimeoutMs;
    // The request runs on a thread of its own while the window keeps painting and its timers run;
    // clicks wait, so nothing re-enters the hub meanwhile.
    std::optional<std::string> got;
    QEventLoop wait;
    std::jthread request = StartNamedThread("http: snapshot", [&, entry = entries[camera]] {
        got = FetchPicture(entry, options);
        QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
    });
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    request.join();
    if (!got) return 0;
    body = std::move(*got);
    return 1;
}

int CMainDlg::SaveSnapshotFile(const std::string& path, int slot) {
    std::string body;
    if (FetchImageOverSocket(m_anSlotCamera[slot], body) != 1 || !LooksLikeJpeg(body)) return 0;
    // A new file: a taken name (the clock went back, two snapshots in one second) gives NAME-1.jpg.
    std::string saved = path;
    const int fd = CreateFreeFile(saved, O_WRONLY, 0644);
    FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (!f) {
        if (fd >= 0) {
            ::close(fd);
            std::remove(saved.c_str());
        }
        m_strError = "Cannot create the snapshot file:" + path + ".";
        return 0;
    }
    const bool ok = std::fwrite(body.data(), 1, body.size(), f) == body.size();
    if (std::fclose(f) != 0 || !ok) {
        std::remove(saved.c_str());
        return 0;
    }
    return 1;
}

}  // namespace kelview
