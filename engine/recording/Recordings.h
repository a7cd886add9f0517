#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "core/CameraData.h"
#include "core/DisplaySlots.h"
#include "engine/recording/CameraLines.h"
#include "engine/recording/OpeningWait.h"
#include "engine/recording/RecordPurpose.h"
#include "engine/recording/Recorder.h"
#include "engine/recording/RecordingFiles.h"
#include "engine/recording/VideoFileName.h"
#include "platform/app/Clock.h"

// The recordings of every slot around the recorder: the names they begin with and go on in, the
// files each was written into, the start's short wait for its file, the cameras' log lines in the
// order of their events, the per-purpose flags the views read, and what becomes of a recording
// whose writer failed or whose files are still held when the program leaves. It decides; the
// hub shows, through the host it fills. UI thread, but where said.
class Recordings {
public:
    // Frames a second recordings declare and the record step writes.
    static constexpr int kFps = 10;
    // Leaving waits for a file as long as its disk makes progress: one that stalls this long, or is
    // still unfinished when the files of the wait have had kExitFilesBound in all, is left as it
    // stands; kExitFilesMargin is left of the exit's bound for its last steps.
    static constexpr std::chrono::milliseconds kExitFileStall{6000};
    static constexpr std::chrono::milliseconds kExitFilesBound{10000};
    static constexpr std::chrono::milliseconds kExitFilesMargin{3000};

    struct Host {
        std::function<void(const std::string& line)> log;  // any thread
        // Runs `call` on the UI thread at a later event-loop turn; any thread.
        std::function<void(std::function<void()> call)> post;
        std::function<int64_t(const std::string& folder)>
            freeKB;  // any thread; -1: unknown; empty: the disk's
        // A start whose file could not be made, or a writer that failed: told before it ends.
        std::function<void(bool started, const CAviVfwWriter& writer, bool box)> writerFailed;
        // A recording still running waits for its failed or full disk.
        std::function<void(const CAviVfwWriter& writer)> waits;
        // A recording that failed has ended: an alert clip or a cache segment, for whoever runs it.
        std::function<void(int slot, RecordPurpose purpose, const std::string& file, bool created)> ended;
        std::function<std::string(int slot)> cameraName;
        std::function<void()> refreshView;
    };

    // `now` and `wait` are the start's wait seams (see OpeningWait).
    explicit Recordings(
        CRecorder& recorder, OpeningWait::Clock now = [] { return BootClock::now(); },
        OpeningWait::Waiter wait = {});
    Recordings(const Recordings&) = delete;
    Recordings& operator=(const Recordings&) = delete;
    // Once, before the first recording: also has the recorder's reports come to it on the UI thread.
    void SetHost(Host host);

    // Where the views read whether a slot records for `purpose` (kSlotCount flags), and which slots
    // wait for a merge; set once.
    void SetFlags(RecordPurpose purpose, int* flags) { m_flags[static_cast<size_t>(purpose)] = flags; }
    void SetMergePending(int* pending) { m_mergePending = pending; }
    int* Flags(RecordPurpose purpose) const { return m_flags[static_cast<size_t>(purpose)]; }
    // Whether a manual recording or an alert clip runs (cache segments do not count).
    bool AnyToStop() const;

    // The name of a recording of (purpose, slot) beginning now, the writer's name time set: a name
    // taken by a file on disk, or by one whose creation or finishing is on its way, gets the next
    // free one. Empty when the time cannot be read.
    std::string MakeName(int slot, RecordPurpose purpose, const VideoNaming& naming);

    // A recording to begin: its frame size, where its frames come from, its naming for the later
    // files, and the free space its disk keeps (0: none).
    struct Start {
        std::string fileName;
        int width = 0, height = 0;
        RecordSource source;
        VideoNaming naming;
        int64_t minFreeKB = 0;
    };
    // Begins writing (purpose, slot) with the camera's codec, without waiting on the disk past this
    // turn's share: 1 begun (or running already, kept as it is), 0 when its file could not be made
    // (the writer's failure told first).
    int Open(RecordPurpose purpose, int slot, const CCameraData& camera, const Start& start);
    // The files the recording of (purpose, slot) begun last was written into; null before one.
    std::shared_ptr<RecordingFiles> Files(RecordPurpose purpose, int slot) const;
    // Has every slot that records take its frames from `sourceOf(slot)`.
    void RefreshSources(const std::function<RecordSource(int slot)>& sourceOf);

    // Logs a line of `camera` in the order of its events (see CameraLines).
    void LogCameraLine(const std::string& camera, std::shared_ptr<const FileClose> after,
                       CameraLines::Line line);

    // A recording's writer failed: told, then, when it still runs, it ends, its flag and merge
    // cleared (a cache segment keeps the cache on), and whoever runs it is told.
    void Failed(int slot, RecordPurpose purpose, uint64_t recording, bool created);

    // A slot's recordings lack `gap` of pictures: the program did not run meanwhile.
    void LackedPictures(int slot, std::chrono::milliseconds gap);

    // Leaving: waits for the files ended so far while their disks make progress, until `deadline`,
    // and logs those left unfinished; whether it logged any. EndAll first ends every recording.
    bool FinishEnded(BootClock::time_point deadline);
    bool EndAll(BootClock::time_point deadline);

private:
    CRecorder& m_recorder;
    Host m_host;
    CameraLines m_lines;
    OpeningWait m_openingWait;
    std::array<int*, kRecordPurposeCount> m_flags{};
    int* m_mergePending = nullptr;
    std::array<std::array<std::shared_ptr<RecordingFiles>, kSlotCount>, kRecordPurposeCount> m_files;
};
