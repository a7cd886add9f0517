#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/GeneralData.h"
#include "engine/recording/RecordPurpose.h"
#include "platform/app/Clock.h"
#include "platform/app/DiskSpace.h"

// What a disk short of room does to recordings: when a recording may go on (room above the
// free-space minimum by what some seconds of it need, so that a disk another program fills and
// frees does not cut it into a file every few seconds), which recordings the free-space minimum
// stopped go on once there is room, and the one notice a run that tells the person a recording
// waits, stopped or could not start for its disk. With a host it also runs the free-space tick:
// stops the recordings when the video disk falls below its minimum and starts them again later,
// refuses new ones, and tells why. The clock and the free space are seams. UI thread, but HasRoom,
// which any thread may call.
class DiskSpaceGuard {
public:
    using Clock = std::function<BootClock::time_point()>;

    // The room a recording needs above the minimum to go on: this long of it, at least kMinRoomKB.
    static constexpr std::chrono::seconds kRoomSeconds{10};
    static constexpr int64_t kMinRoomKB = 1024;
    // How often the recordings stopped for space are tried again.
    static constexpr std::chrono::seconds kResumeInterval{3};

    // Whether recordings writing `bytesPerSecond` together (0: not known yet) may go on with
    // `freeKB` free (-1: unknown, never) and `minKB` to be kept free.
    static bool HasRoom(int64_t freeKB, int64_t minKB, int64_t bytesPerSecond);

    // A recording the free-space minimum stopped, as it is to go on.
    struct Stopped {
        int slot = -1;
        RecordPurpose purpose = RecordPurpose::Manual;
        int64_t since = 0;           // when it began, wall-clock seconds
        int64_t endsAt = INT64_MAX;  // when it would have ended (an alert clip's time), wall-clock seconds
        unsigned what = 0;           // the caller's: what it is started again with (a clip's deliveries)
        int64_t bytesPerSecond = 0;  // what it wrote; 0: not known
    };

    // What the tick acts on and tells through; filled by the hub.
    struct Host {
        std::function<int64_t(const std::string& folder)> freeKB;  // -1: unknown; empty: the disk's
        std::function<void(const std::string& line)> log;
        std::function<void(const std::string& text)> notice;  // a box that does not hold the window
        std::function<bool()> exiting;                        // no box while leaving
        // A folder that refuses every file: whether it was told so (its own box and line).
        std::function<bool(const std::string& folder)> folderFailed;
        // The text of a folder whose free space cannot be read, logged once a run for each folder.
        std::function<std::string(const std::string& folder, const FolderFault& fault)> folderFaultText;
        std::function<void(const std::string& folder, const std::string& text)> logFolderOnce;
        std::function<bool()> anyToStop;  // a manual recording or an alert clip runs
        // Those running, as each would go on later (an alert clip for the rest of its time).
        std::function<std::vector<Stopped>()> running;
        std::function<void()> stopAll;
        // Starts a stopped one again; then the view is refreshed.
        std::function<void(const Stopped& stopped)> resume;
        std::function<void()> resumed;
    };

    explicit DiskSpaceGuard(Clock now = [] { return BootClock::now(); }) : m_now(std::move(now)) {}
    void SetHost(Host host);

    // Keeps `stopped` to go on once there is room (in place of one of its slot and purpose); the
    // first try comes kResumeInterval from now.
    void Stop(const Stopped& stopped);
    // The person's stop holds: the slot's recording of `purpose` does not go on.
    void Forget(int slot, RecordPurpose purpose);
    bool Holds(int slot, RecordPurpose purpose) const;
    // The recordings to start again now, in the order they were stopped, and no longer kept: none
    // before the next try is due or while the room is short of what they all need. Those whose
    // time is over at `nowSeconds` (wall clock) are dropped.
    std::vector<Stopped> Resume(int64_t freeKB, int64_t minKB, int64_t nowSeconds);

    // True the first time a run: a recording that waits, stops or cannot start for its disk is
    // told once, and the log says the rest.
    bool TakeNotice();

    // The free-space tick of the video folder's disk: the recordings stopped for space go on once
    // there is room; below the minimum those running stop, each logged as failed after the reason.
    // An unknown free space stops nothing.
    void Tick(const CGeneralData& g);
    // Whether the tick is stopping the recordings now: their stops are not the person's.
    bool StoppingForSpace() const { return m_stopping; }
    // The person stopped the slot's manual recording: it does not go on (unless the tick stops it).
    void PersonStopped(int slot);
    // Whether a new recording is refused for its folder's disk, told once a run and logged: the
    // minimum is on and the free space is below it, or cannot be read because the folder cannot
    // be made or written.
    bool RefuseRecording(const CGeneralData& g);
    // Whether a new snapshot is refused: its minimum is on and the free space of its folder's disk
    // is below it or cannot be read.
    bool SnapshotBelowMinimum(const CGeneralData& g) const;
    // A recording stopped (`started`) or refused for its disk, `why` naming how: told once a run,
    // never while leaving.
    void ShowStopBox(bool started, const std::string& why);
    // After the writer of `file` failed with `diskError` (0: not the disk's fault): a folder that
    // refuses every file is told by its own box; else, with `box`, a disk full or failing by the
    // one above.
    void WriterFailed(bool started, const std::string& file, int diskError, bool box);
    // A recording of `file` waits for its disk, failed with `diskError`: told once a run.
    void RecordingWaits(const std::string& file, int diskError);
    // How the disk of `folder` failed with `error`: full, or cannot be written and why.
    static std::string FaultText(const std::string& folder, int error);
    // `why` for a video disk below its free-space minimum.
    static std::string BelowMinimumText(const CGeneralData& g);

private:
    int64_t FreeKB(const std::string& folder) const;
    void ResumeStopped(int64_t freeKB, int64_t minKB);

    Clock m_now;
    std::vector<Stopped> m_stopped;
    BootClock::time_point m_nextTry{};
    bool m_told = false;
    Host m_host;
    bool m_stopping = false;
};
