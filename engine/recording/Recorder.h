#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/CameraData.h"
#include "core/DisplaySlots.h"
#include "engine/recording/AviVfwWriter.h"
#include "engine/recording/EncodeWorkers.h"
#include "engine/recording/FileClose.h"
#include "engine/recording/FramePacer.h"
#include "engine/recording/RecordPurpose.h"
#include "engine/recording/UnfinishedFiles.h"
#include "engine/snapshot/Caption.h"
#include "platform/app/Clock.h"
#include "platform/media/Frame.h"
#include "platform/media/FramePool.h"
#include "platform/media/OverlaidFrame.h"
#include "platform/media/PictureOverlay.h"

class SharedPackets;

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
// The UI thread configures a writer; OpenAndBegin publishes the recording to the step and has its
// encode lane create the file. End withdraws it and hands it to its lane, which writes the frames
// still owed and finishes the file, while a successor with the same settings takes its place for
// the next recording. Neither waits on a disk: whoever uses an ended file waits for its close (a
// FileClose) on a thread of its own, and follow-ups that need the close's result run on the UI
// thread in RunClosed. The step copies no frame it need not: a picture written as captured is the
// capture's own shared frame, its caption handed beside it for the encoders to lay over the rows
// it draws on as they read them; one turned or marked is drawn, caption and all, into a frame of
// the slot's pool, reused once its encoders let go of it. The step reads only what the UI thread published
// (an immutable plan of slots, sources and writers, swapped under the step's lock), never the camera list.
// The step only takes and captions frames; compressing and writing them runs on the encode workers, so a slow
// encoder never makes the step late. A writer that fails is reported once through the failure sink from an
// encode worker; the UI thread then Ends it.
class CRecorder {
public:
    // The newest frame of `device`, shared and never written again while held; null when none.
    using FrameReader = std::function<std::shared_ptr<const Frame>(int device)>;
    // A recording that could not write: its slot, purpose and id (from Begin), and whether its
    // file was created at all (false: OpenAndBegin could not create it). Runs on a recording
    // thread: post it on.
    using FailureSink =
        std::function<void(int slot, RecordPurpose purpose, uint64_t recording, bool created)>;
    using Clock = FramePacer::Clock;
    // Since when `device` has sent no new picture (seconds since 1970); nothing while it sends.
    using SignalReader = std::function<std::optional<int64_t>(int device)>;
    // What to do once a file is finished, with its close's result. Runs on the UI thread.
    using Closed = std::function<void(int result)>;
    // Told on an encode worker that a file was finished: have the UI thread call RunClosed.
    using ClosedSink = std::function<void()>;
    // Told on the recording thread when the steps stopped so long (the process held, the machine
    // asleep) that the slot's recordings lack `gap` of pictures: once a slot for each such stop.
    using GapSink = std::function<void(int slot, std::chrono::milliseconds gap)>;
    // A recording whose disk failed or filled now waits for it (its pictures lost meanwhile; see
    // CAviVfwWriter::SetResumeAfterWriteError): told once a recording, on an encode worker.
    using WaitSink = std::function<void(int slot, RecordPurpose purpose, uint64_t recording)>;

    CRecorder();
    ~CRecorder();  // finishes every file; the recording thread must have stopped
    CRecorder(const CRecorder&) = delete;
    CRecorder& operator=(const CRecorder&) = delete;

    // Set once, before the first step.
    void SetFrameReader(FrameReader reader) { m_reader = std::move(reader); }
    void SetFailureSink(FailureSink sink) { m_failed = std::move(sink); }
    void SetSignalReader(SignalReader reader) { m_signal = std::move(reader); }
    void SetClosedSink(ClosedSink sink) { m_closedSink = std::move(sink); }
    void SetGapSink(GapSink sink) { m_gap = std::move(sink); }
    void SetWaitSink(WaitSink sink) { m_waits = std::move(sink); }
    // Test seam: the clock recordings are paced by; by default one that goes on while the machine
    // sleeps, so a suspend is a stop of the steps like any other.
    void SetClock(std::function<Clock::time_point()> now) { m_now = std::move(now); }

    // The writer of a purpose and slot (0..15), configured by the UI thread. After End it
    // is the successor, which still names the file the recording began.
    CAviVfwWriter& Writer(RecordPurpose purpose, int slot);
    // UI thread. Test seam: where the files of `purpose` are created, by the writers of now and of
    // the recordings to come.
    void SetFileOpener(RecordPurpose purpose, const FileOpener& opener);

    // UI thread. Where the slot's frames come from, for recordings running and to come.
    void SetSource(int slot, const RecordSource& source);
    // UI thread. Starts writing `width` x `height` frames at `fps` into the writer of (purpose,
    // slot), without waiting on the disk: the file is created on the recording's lane, ahead of
    // its frames. A file of the same name still being finished is finished first: the new one is
    // created behind its close, on the same lane, so it is not written into the old one. A file
    // that cannot be created is reported through the
    // failure sink, and the close of its recording has the opening's result, not created. Once
    // steps run, the recording's frame periods begin half a period after a step, so each step
    // takes one frame however it jitters; the first frame comes at the first step after its
    // period. Returns the recording's id (never 0); `opening`, when given, gets the opening's
    // result to come (0, or negative).
    uint64_t OpenAndBegin(RecordPurpose purpose, int slot, int width, int height, int fps,
                          std::shared_future<int>* opening = nullptr);
    // UI thread. Stops writing into (purpose, slot) and returns at once: the recording's lane writes
    // the frames its clock still owes (those it reaches after kStopBudget as repeats of the last
    // picture, so a slow compressor does not hold the stop), then finishes the file, while Writer(purpose,
    // slot) is already a closed successor that can open the next file. The result tells when the file is
    // finished and how (0, or negative when it could not be finished).
    std::shared_ptr<const FileClose> End(RecordPurpose purpose, int slot);
    // UI thread. Runs `then` with the close's result in the first RunClosed after `close` has run.
    void AfterClose(std::shared_ptr<const FileClose> close, Closed then);
    // UI thread. The follow-ups of the files finished so far, in the order they were asked for.
    void RunClosed();
    // What became of the files at a stop.
    struct StopReport {
        std::vector<std::string> finished;   // finished (whole, or as whole as the disk let them)
        std::vector<std::string> abandoned;  // left as they stand: the frames and headers written so far
    };
    // UI thread, leaving: waits for the files ended so far while their disks make progress: a file
    // whose frames, index or headers have not advanced for `stall` (counted from this call at the
    // earliest) is abandoned, and so is every file still unfinished at `deadline`. An abandoned
    // file gets nothing more written into it, even should the disk answer later, and is not
    // waited for again. Then runs RunClosed.
    StopReport FinishEnded(std::chrono::milliseconds stall, BootClock::time_point deadline);
    // Any thread. Waits until no file named `path` is being finished.
    void WaitClosed(const std::string& path) const;
    // Any thread. The files ended and not yet finished.
    std::vector<std::string> ClosingFiles() const;
    // Any thread. The files written into or being finished, each recording's by the name it began:
    // whoever copies files leaves these for later.
    std::vector<std::string> HeldFiles() const;
    // Any thread. The close of `path` while it is being finished (its opening included); null
    // when none is.
    std::shared_ptr<const FileClose> Closing(const std::string& path) const;
    // UI thread. The id of the recording running in (purpose, slot); 0 when none.
    uint64_t Current(RecordPurpose purpose, int slot) const;
    // UI thread. Ends every recording and closes every writer; every file is finished on return.
    void EndAll();
    // Waits until every frame taken so far is written and every file ended is finished.
    void Flush();
    // Frames a recording may have waiting for its encoder, and how much of its encoder's time they
    // may stand for; a step beyond either gives up its pictures, and the picture written before
    // them stands in for them in their place in the file, so the file keeps its length.
    static constexpr int kMaxQueuedFrames = 50;
    static constexpr std::chrono::milliseconds kMaxBacklog{1000};
    // Bytes of pictures every recording together may have waiting for the encoders (a picture
    // counted once for each recording it waits for), beyond the one each has on its way: however
    // many recordings fall behind, and however large their pictures, the machine that cannot keep
    // up gives up pictures, not ever more memory.
    static constexpr int64_t kMaxWaitingBytes = int64_t{64} << 20;
    // Test seam: another bound than kMaxWaitingBytes. Before the first step.
    void SetWaitingLimit(int64_t bytes) { m_waitingLimit = bytes; }
    // After End, how long frames still waiting are compressed; later ones repeat the last picture.
    static constexpr std::chrono::milliseconds kStopBudget{500};

    // The recording step: each recording slot's newest frame and its caption (turned or marked
    // once where the camera needs it), handed to the encode workers for each of its writers, as
    // many frames as their clocks owe. Any thread; steps run one at a time.
    void RecordAllCameras();

    RecordCounters Counters() const;

private:
    struct Recording {
        Recording(RecordPurpose p, std::shared_ptr<CAviVfwWriter> w, int wd, int ht, uint64_t i,
                  FramePacer pc, std::shared_ptr<EncodeWorkers::Lane> l)
            : purpose(p),
              writer(std::move(w)),
              successor(writer->Successor()),
              width(wd),
              height(ht),
              id(i),
              pacer(pc),
              lane(std::move(l)) {}
        RecordPurpose purpose;
        std::shared_ptr<CAviVfwWriter> writer;  // written by its lane only
        // Made while nothing writes into `writer` yet, so End need not wait for its lock.
        std::unique_ptr<CAviVfwWriter> successor;
        int width, height;
        uint64_t id;
        FramePacer pacer;                    // the step's
        std::atomic<bool> failed{false};     // set by the encode worker
        std::atomic<int> queued{0};          // frames handed to the worker, not yet written
        std::atomic<int64_t> frameNanos{0};  // recent time a frame takes to compress and write
        std::atomic<int64_t> givenUp{0};     // all pictures given up, for the log
        // The step's: the pictures given up and not yet written by the lane's last job, which takes
        // more while it waits; -1 once it runs. Null after a frame was posted behind it.
        std::shared_ptr<std::atomic<int64_t>> givenUpTail;
        // Steady-clock nanoseconds when its lane last wrote into the file (or it began).
        std::atomic<int64_t> progressAt{0};
        // Steady-clock nanoseconds from which frames repeat the last picture (a stop); set once.
        std::atomic<int64_t> hurryFrom{INT64_MAX};
        std::atomic<bool> abandoned{false};         // nothing more goes into the file
        bool waitTold = false;                      // its lane's: the wait sink was told
        int openResult = 0;                         // of an opening on the lane; the lane's
        std::promise<int> opened;                   // set by an opening on the lane
        std::shared_ptr<EncodeWorkers::Lane> lane;  // its frames, in order
    };
    struct SlotPlan {
        int slot;
        RecordSource source;
        int width, height;  // of the slot's first recording; the frame the step builds
        std::vector<std::shared_ptr<Recording>> recordings;  // in purpose order
    };
    using Plan = std::vector<SlotPlan>;

    // The recording, published to the step, its jobs in `lane`; its id (never 0).
    uint64_t Begin(RecordPurpose purpose, int slot, int width, int height, int fps,
                   std::shared_ptr<EncodeWorkers::Lane> lane);
    void Publish();
    void Finish(int slot, const std::shared_ptr<Recording>& recording);
    void OpenFile(int slot, Recording& recording);           // encode worker
    void CloseFile(Recording& recording, FileClose& close);  // encode worker
    // When a recording begun at `now` takes its first frame period.
    Clock::time_point FirstPeriodStart(Clock::time_point now, int fps) const;
    struct Finishing {
        std::shared_ptr<FileClose> close;
        std::shared_ptr<EncodeWorkers::Lane> lane;  // whose last job finishes the file
        std::shared_ptr<Recording> recording;
        bool givenUp = false;  // abandoned by FinishEnded
    };
    std::vector<Finishing> ClosingNow() const;
    void RecordSlot(const SlotPlan& plan, Clock::time_point now, bool final);
    // Each slot's frames, the step's.
    struct SlotFrames {
        std::shared_ptr<const Frame> source;  // the last good frame as captured (black before one)
        FramePool pool{4};                    // frames turned or marked (and captioned) for the encoders
        CaptionPainter caption;               // kept from frame to frame
    };
    void TakeLatestFrame(const SlotPlan& plan, SlotFrames& slot);
    std::optional<int64_t> LostSignalSince(const SlotPlan& plan) const;
    // A picture for the encoders: a frame, and what they lay over it as they read it (null: nothing).
    struct SlotPicture {
        std::shared_ptr<const Frame> frame;
        std::shared_ptr<const PictureOverlay> overlay;
    };
    SlotPicture CaptionedFrame(const SlotPlan& plan, SlotFrames& slot, std::optional<int64_t> lostSince);
    void WriteRecordings(const SlotPlan& plan, const SlotPicture& picture, Clock::time_point now, bool final);
    void WriteFrames(int slot, Recording& r, const OverlaidFrame& picture, SharedPackets* packets,
                     int count);  // encode worker
    // Has `count` pictures given up go into the file after those queued before them. Step.
    void GiveUp(int slot, const std::shared_ptr<Recording>& recording, int count);
    void WriteGivenUp(int slot, Recording& r, int64_t count);  // encode worker

    FrameReader m_reader;
    FailureSink m_failed;
    SignalReader m_signal;
    std::function<Clock::time_point()> m_now = [] { return Clock::now(); };
    ClosedSink m_closedSink;
    GapSink m_gap;
    WaitSink m_waits;
    // Files whose disk refused their headers, finished once it answers; shared with the writers.
    std::shared_ptr<UnfinishedFiles> m_unfinishedFiles = std::make_shared<UnfinishedFiles>();
    std::array<std::array<std::shared_ptr<CAviVfwWriter>, kSlotCount>, kRecordPurposeCount> m_writers;

    // UI thread's.
    std::array<RecordSource, kSlotCount> m_sources;
    std::array<std::array<std::shared_ptr<Recording>, kSlotCount>, kRecordPurposeCount> m_recordings;
    uint64_t m_nextId = 1;
    std::vector<std::pair<std::shared_ptr<const FileClose>, Closed>> m_followUps;

    // The files ended and not yet finished.
    mutable std::mutex m_closingMutex;
    std::vector<Finishing> m_closing;

    // Held by a step from start to end, and by Publish to swap the plan.
    mutable std::mutex m_stepMutex;
    std::shared_ptr<const Plan> m_plan;
    std::array<SlotFrames, kSlotCount> m_slotFrames;

    std::atomic<int64_t> m_written{0}, m_repeated{0}, m_dropped{0};
    int64_t m_waitingLimit = kMaxWaitingBytes;
    std::atomic<int64_t> m_waitingBytes{0};  // of the pictures posted to the encoders and not yet written
    // When the last step ran, in nanoseconds of the clock; kNoStep before the first.
    static constexpr int64_t kNoStep = INT64_MIN;
    std::atomic<int64_t> m_lastStep{kNoStep};
    // Last: its threads are joined before anything they write into goes away.
    EncodeWorkers m_workers;
};
