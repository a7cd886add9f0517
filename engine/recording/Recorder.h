#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/CameraData.h"
#include "core/DisplaySlots.h"
#include "engine/recording/AviVfwWriter.h"
#include "engine/recording/EncodeWorkers.h"
#include "engine/recording/FramePacer.h"
#include "engine/recording/RecordPurpose.h"
#include "engine/snapshot/Caption.h"
#include "platform/media/Frame.h"
#include "platform/media/FramePool.h"

// Where a display slot's recorded frames come from, as the UI thread last saw the camera.
struct RecordSource {
    int device = -1;     // device index whose newest frame is recorded; -1: none
    int viewType = 0;    // 0 as captured, 1 upside down, 2 mirrored, 6 both; other values as captured
    bool live = false;   // the camera is enabled, available and drawn: its frames are taken
    CCameraData camera;  // a copy, for the caption
};

// Totals over every recording since the recorder was made.
struct RecordCounters {
    int64_t written = 0;   // frames handed to the writers
    int64_t repeated = 0;  // of those, pictures repeated to make up for late steps
    int64_t dropped = 0;   // frames given up because the steps fell too far behind
};

// The recorder banks: one writer per purpose and display slot, and the recording step that takes
// the newest frame of every recording slot for the writers of that slot.
//
// The UI thread configures and opens a writer, then Begin publishes it to the step; End withdraws
// it and closes it. The step copies no frame it need not: a picture written as captured is the
// capture's own shared frame; one turned or captioned is drawn into a frame of the slot's pool,
// reused once its encoders let go of it. The step reads only what the UI thread published (an immutable plan
// of slots, sources and writers, swapped under the step's lock), never the camera list. The step only takes
// and captions frames; compressing and writing them runs on the encode workers, so a slow encoder
// never makes the step late. A writer that fails is reported once through the failure sink from
// an encode worker; the UI thread then Ends it.
class CRecorder {
public:
    // The newest frame of `device`, shared and never written again while held; null when none.
    using FrameReader = std::function<std::shared_ptr<const Frame>(int device)>;
    // A recording that could not write: its slot, purpose and id (from Begin). Runs on the
    // recording thread: post it on.
    using FailureSink = std::function<void(int slot, RecordPurpose purpose, uint64_t recording)>;
    using Clock = FramePacer::Clock;
    // Since when `device` has sent no new picture (seconds since 1970); nothing while it sends.
    using SignalReader = std::function<std::optional<int64_t>(int device)>;

    CRecorder() = default;
    ~CRecorder();  // closes every writer; the recording thread must have stopped
    CRecorder(const CRecorder&) = delete;
    CRecorder& operator=(const CRecorder&) = delete;

    // Set once, before the first step.
    void SetFrameReader(FrameReader reader) { m_reader = std::move(reader); }
    void SetFailureSink(FailureSink sink) { m_failed = std::move(sink); }
    void SetSignalReader(SignalReader reader) { m_signal = std::move(reader); }
    // Test seam: the clock recordings are paced by.
    void SetClock(std::function<Clock::time_point()> now) { m_now = std::move(now); }

    // The writer of a purpose and slot (0..15), configured and opened by the UI thread.
    CAviVfwWriter& Writer(RecordPurpose purpose, int slot);

    // UI thread. Where the slot's frames come from, for recordings running and to come.
    void SetSource(int slot, const RecordSource& source);
    // UI thread. Starts writing `width` x `height` frames at `fps` into the open writer of
    // (purpose, slot), the first frame at the next step; returns the recording's id (never 0).
    uint64_t Begin(RecordPurpose purpose, int slot, int width, int height, int fps);
    // UI thread. Writes the frames the recording's clock still owes, stops writing into
    // (purpose, slot) and closes its writer; once it returns no step touches that writer. Waits
    // for this recording's frames alone, never for other recordings' encoders. Returns Close's
    // result (0, or negative when the file could not be finished).
    int End(RecordPurpose purpose, int slot);
    // UI thread. The id of the recording running in (purpose, slot); 0 when none.
    uint64_t Current(RecordPurpose purpose, int slot) const;
    // UI thread. Ends every recording and closes every writer.
    void EndAll();
    // Waits until every frame taken so far is written.
    void Flush();
    // Frames a recording may have waiting for its encoder; a step beyond it gives up its frames.
    static constexpr int kMaxQueuedFrames = 50;

    // The recording step: each recording slot's newest frame, oriented and captioned once, handed
    // to the encode workers for each of its writers, as many frames as their clocks owe. Any
    // thread; steps run one at a time.
    void RecordAllCameras();

    RecordCounters Counters() const;

private:
    struct Recording {
        Recording(RecordPurpose p, CAviVfwWriter* w, int wd, int ht, uint64_t i, FramePacer pc)
            : purpose(p), writer(w), width(wd), height(ht), id(i), pacer(pc) {}
        RecordPurpose purpose;
        CAviVfwWriter* writer;  // used by its slot's encode worker only
        int width, height;
        uint64_t id;
        FramePacer pacer;                 // the step's
        std::atomic<bool> failed{false};  // set by the encode worker
        std::atomic<int> queued{0};       // frames handed to the worker, not yet written
        std::shared_ptr<EncodeWorkers::Lane> lane = EncodeWorkers::NewLane();  // its frames, in order
    };
    struct SlotPlan {
        int slot;
        RecordSource source;
        int width, height;  // of the slot's first recording; the frame the step builds
        std::vector<std::shared_ptr<Recording>> recordings;  // in purpose order
    };
    using Plan = std::vector<SlotPlan>;

    void Publish();
    void Finish(int slot, const std::shared_ptr<Recording>& recording);
    void RecordSlot(const SlotPlan& plan, Clock::time_point now, bool final);
    // Each slot's frames, the step's.
    struct SlotFrames {
        std::shared_ptr<const Frame> source;  // the last good frame as captured (black before one)
        FramePool pool{4};                    // frames turned, captioned or marked for the encoders
        CaptionPainter caption;               // kept from frame to frame
    };
    void TakeLatestFrame(const SlotPlan& plan, SlotFrames& slot);
    std::optional<int64_t> LostSignalSince(const SlotPlan& plan) const;
    std::shared_ptr<const Frame> CaptionedFrame(const SlotPlan& plan, SlotFrames& slot,
                                                std::optional<int64_t> lostSince);
    void WriteRecordings(const SlotPlan& plan, const std::shared_ptr<const Frame>& frame,
                         Clock::time_point now, bool final);
    void WriteFrames(int slot, Recording& r, const Frame& frame, int count);  // encode worker

    FrameReader m_reader;
    FailureSink m_failed;
    SignalReader m_signal;
    std::function<Clock::time_point()> m_now = [] { return Clock::now(); };
    std::array<std::array<CAviVfwWriter, kSlotCount>, kRecordPurposeCount> m_writers;

    // UI thread's.
    std::array<RecordSource, kSlotCount> m_sources;
    std::array<std::array<std::shared_ptr<Recording>, kSlotCount>, kRecordPurposeCount> m_recordings;
    uint64_t m_nextId = 1;

    // Held by a step from start to end, and by Publish to swap the plan.
    std::mutex m_stepMutex;
    std::shared_ptr<const Plan> m_plan;
    std::array<SlotFrames, kSlotCount> m_slotFrames;

    std::atomic<int64_t> m_written{0}, m_repeated{0}, m_dropped{0};
    // Last: its threads are joined before anything they write into goes away.
    EncodeWorkers m_workers;
};
