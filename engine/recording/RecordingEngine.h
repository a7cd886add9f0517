#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/CameraData.h"
#include "core/GeneralData.h"
#include "engine/recording/RecordPurpose.h"
#include "engine/recording/Recorder.h"
#include "engine/recording/Recordings.h"
#include "platform/app/PeriodicThread.h"

// Every slot's recordings with the recorder that writes them and the record timer whose thread
// does: where each recording takes its frames from, how big they are, what it is named, and which
// per-purpose flags say it runs. Built once from its host; the rest of the program meets the
// devices, the settings and the windows only through it. UI thread, but where said.
class RecordingEngine {
public:
    struct Host {
        // The newest frame of a capture device, and since when it has shown no signal; the record
        // timer's thread.
        std::function<std::shared_ptr<const Frame>(int device)> latestFrame;
        std::function<std::optional<int64_t>(int device)> noSignalSince;
        // The size of the frames a device delivers; nullopt when the device has no capture.
        std::function<std::optional<std::pair<int, int>>(int device)> frameSize;
        std::function<int()> deviceCount;
        // The camera a slot shows (null for none), its capture device, and whether the slot is drawn.
        std::function<const CCameraData*(int slot)> camera;
        std::function<int(int slot)> device;
        std::function<bool(int slot)> drawn;
        std::function<const CGeneralData&()> settings;
        // A recording of (purpose, slot) is named now: whatever it takes with it is fixed.
        std::function<void(RecordPurpose purpose, int slot)> naming;
        // Where the views read whether a slot records for each purpose, and which slots wait for a
        // merge: the owner's arrays of kSlotCount flags.
        std::array<int*, kRecordPurposeCount> flags{};
        int* mergePending = nullptr;
        Recordings::Host reports;
    };

    explicit RecordingEngine(Host host);
    RecordingEngine(const RecordingEngine&) = delete;
    RecordingEngine& operator=(const RecordingEngine&) = delete;

    // The name of a recording of (purpose, slot) beginning now (see Recordings::MakeName).
    std::string MakeName(int slot, RecordPurpose purpose);
    // Begins writing (purpose, slot) from the camera's device into `fileName`: 1 begun or running
    // already (kept as it is), 0 when the camera is no local one with a device, or its file could
    // not be made.
    int Open(RecordPurpose purpose, int slot, const CCameraData& camera, const std::string& fileName);
    // Has every slot that records take its frames from the camera it shows now.
    void RefreshSources();
    // The slots' flags of a purpose (kSlotCount of them).
    int* Flags(RecordPurpose purpose) const { return m_recordings.Flags(purpose); }

    // The record timer, writing every recording's frames each tenth of a second on its thread.
    void StartTimer();
    void StopTimer() { m_timer.Stop(); }
    bool TimerRunning() const { return m_timer.IsRunning(); }

    CRecorder& Recorder() { return m_recorder; }
    const CRecorder& Recorder() const { return m_recorder; }
    Recordings& Runs() { return m_recordings; }
    // Waits until a file whose recording ended is finished; any thread.
    void WaitClosed(const std::string& path) const { m_recorder.WaitClosed(path); }

private:
    VideoNaming Naming() const;

    Host m_host;
    // Declared before the recorder: the recorder's threads, joined when it goes, report to it.
    Recordings m_recordings{m_recorder};
    CRecorder m_recorder;
    // Last: its thread, which writes through the recorder, ends first.
    PeriodicThread m_timer;
};
