/*
 * Ties the recorder and the recordings to the program through the host's callbacks. The
 * constructor wires the frame and signal readers, the flags and the reports; Open then builds a
 * start from a camera and the settings, and RefreshSources derives the frame source anew for slots
 * already recording. The timer started by StartTimer drives the recorder's step for all cameras on
 * its own thread.
 */
#include "engine/recording/RecordingEngine.h"

#include <chrono>

#include "core/AppPath.h"
#include "engine/capture/CaptureDeviceTable.h"

RecordingEngine::RecordingEngine(Host host) : m_host(std::move(host)) {
    // Both readers hold `this`, which stays valid because the deleted copy operations also rule
    // out moving the engine.
    m_recorder.SetFrameReader([this](int device) -> std::shared_ptr<const Frame> {
        if (device < 0 || device >= kMaxCaptureDevices) return nullptr;
        return m_host.latestFrame(device);
    });
    m_recorder.SetSignalReader([this](int device) -> std::optional<int64_t> {
        if (device < 0 || device >= kMaxCaptureDevices) return std::nullopt;
        return m_host.noSignalSince(device);
    });
    for (RecordPurpose p : kRecordPurposes) m_recordings.SetFlags(p, m_host.flags[static_cast<size_t>(p)]);
    m_recordings.SetMergePending(m_host.mergePending);
    m_recordings.SetHost(m_host.reports);
}

VideoNaming RecordingEngine::Naming() const {
    const CGeneralData& general = m_host.settings();
    return {general.m_strVideoNameFormat, general.m_strVideoFolder, GetAppPath(0)};
}

std::string RecordingEngine::MakeName(int slot, RecordPurpose purpose) {
    if (m_host.naming) m_host.naming(purpose, slot);
    return m_recordings.MakeName(slot, purpose, Naming());
}

int RecordingEngine::Open(RecordPurpose purpose, int slot, const CCameraData& camera,
                          const std::string& fileName) {
    // A running recording keeps its writer and file: reopening would lose what it holds.
    if (m_recorder.Current(purpose, slot) != 0) return 1;
    const int d = camera.m_nDeviceIndex;
    // This refusal and the missing frame size below return 0 without the host's writerFailed being
    // called.
    if (camera.m_strType != "webcam" || !IsDeviceIndex(d, m_host.deviceCount())) return 0;
    // The size of the frames the record step takes from the device.
    const auto size = m_host.frameSize(d);
    if (!size) return 0;

    const CGeneralData& general = m_host.settings();
    RecordSource source{d, camera.m_nViewType, camera.IsEnabledAndAvailable() && m_host.drawn(slot), camera};
    // Megabytes become kilobytes in 64 bits, so a large setting cannot overflow int: 500 gives
    // 512000.
    Recordings::Start start{
        fileName,     size->first,
        size->second, std::move(source),
        Naming(),     general.m_bVideoMinFree == 1 ? int64_t{general.m_nVideoMinFreeMB} * 1024 : 0};
    return m_recordings.Open(purpose, slot, camera, start);
}

void RecordingEngine::RefreshSources() {
    m_recordings.RefreshSources([this](int s) {
        const CCameraData* camera = m_host.camera(s);
        // A slot without a camera gets a default source instead of keeping its previous one.
        if (!camera) return RecordSource{};
        return RecordSource{m_host.device(s), camera->m_nViewType,
                            camera->IsEnabledAndAvailable() && m_host.drawn(s), *camera};
    });
}

void RecordingEngine::StartTimer() {
    // The 100 ms period matches Recordings::kFps, 1000 / 100 = 10 frames a second; change both
    // together.
    if (!m_timer.IsRunning())
        m_timer.Start("record timer", std::chrono::milliseconds(100),
                      [this] { m_recorder.RecordAllCameras(); });
}
