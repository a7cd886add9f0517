#include "engine/recording/Recorder.h"

#include <algorithm>
#include <utility>

#include "engine/capture/NoSignalMark.h"
#include "engine/motion/FrameCopy.h"
#include "platform/app/Clock.h"
#include "platform/media/SharedPackets.h"

namespace {

size_t Index(RecordPurpose purpose) {
    return static_cast<size_t>(purpose);
}

int64_t SteadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(BootClock::now().time_since_epoch()).count();
}

// Whether OrientFrame does more than copy.
bool TurnsFrame(int viewType) {
    return viewType == 1 || viewType == 2 || viewType == 6;
}

// Copies a frame (bottom row first) into one of the same size, turned as the camera is set.
// The copies below write pictures top row first; read back as frames, that reverses the rows.
int OrientFrame(int viewType, ConstBgrView frame, BgrView out) {
    switch (viewType) {
        case 1:
            return CopyFrameNormal(frame, out);  // rows reversed
        case 2:
            return CopyFrameTopDownMirror(frame, out);  // each row mirrored
        case 6:
            return CopyFrameMirror(frame, out);  // both: a half turn
        default:
            return CopyFrameTopDown(frame, out);  // as captured
    }
}

}  // namespace

CRecorder::CRecorder() {
    for (auto& bank : m_writers)
        for (auto& writer : bank) {
            writer = std::make_shared<CAviVfwWriter>();
            writer->SetUnfinishedFiles(m_unfinishedFiles);
        }
}

CRecorder::~CRecorder() {
    EndAll();
}

CAviVfwWriter& CRecorder::Writer(RecordPurpose purpose, int slot) {
    return *m_writers[Index(purpose)][static_cast<size_t>(slot)];
}

void CRecorder::SetFileOpener(RecordPurpose purpose, const FileOpener& opener) {
    for (int s = 0; s < kSlotCount; ++s) {
        Writer(purpose, s).SetFileOpener(opener);
        if (const auto& recording = m_recordings[Index(purpose)][static_cast<size_t>(s)])
            recording->successor->SetFileOpener(opener);
    }
}

void CRecorder::SetSource(int slot, const RecordSource& source) {
    if (!IsSlot(slot)) return;
    m_sources[static_cast<size_t>(slot)] = source;
    Publish();
}

uint64_t CRecorder::Begin(RecordPurpose purpose, int slot, int width, int height, int fps,
                          std::shared_ptr<EncodeWorkers::Lane> lane) {
    if (!IsSlot(slot)) return 0;
    const uint64_t id = m_nextId++;
    m_recordings[Index(purpose)][static_cast<size_t>(slot)] = std::make_shared<Recording>(
        purpose, m_writers[Index(purpose)][static_cast<size_t>(slot)], width, height, id,
        FramePacer(FirstPeriodStart(m_now(), fps), fps), std::move(lane));
    m_recordings[Index(purpose)][static_cast<size_t>(slot)]->progressAt = SteadyNanos();
    Publish();
    return id;
}

uint64_t CRecorder::OpenAndBegin(RecordPurpose purpose, int slot, int width, int height, int fps,
                                 std::shared_future<int>* opening) {
    if (!IsSlot(slot)) return 0;
    // A file of this name still being finished (a start in the second of its stop) is finished
    // first: the new file is created in the same lane, behind that close.
    std::shared_ptr<EncodeWorkers::Lane> lane;
    for (const Finishing& c : ClosingNow())
        if (c.close->File() == Writer(purpose, slot).GetFileName()) lane = c.lane;
    // A cache segment lasts a second: the next one starts anew, where a recording goes on in a new file.
    Writer(purpose, slot).SetResumeAfterWriteError(purpose != RecordPurpose::Cache);
    const uint64_t id = Begin(purpose, slot, width, height, fps, lane ? lane : EncodeWorkers::NewLane());
    auto recording = m_recordings[Index(purpose)][static_cast<size_t>(slot)];
    if (opening) *opening = recording->opened.get_future().share();
    // First in the lane: the frames the steps take meanwhile wait behind it.
    m_workers.Post(recording->lane, [this, slot, recording] { OpenFile(slot, *recording); });
    return id;
}

void CRecorder::OpenFile(int slot, Recording& r) {
    r.openResult = r.writer->Open();
    if (r.openResult != 0) r.failed = true;
    r.opened.set_value(r.openResult);
    if (r.openResult != 0 && m_failed) m_failed(slot, r.purpose, r.id, false);
}

CRecorder::Clock::time_point CRecorder::FirstPeriodStart(Clock::time_point now, int fps) const {
    // Frame periods that begin half a period after the steps: a step that comes a little early or
    // late still falls in the period it is meant for, instead of taking none and then two.
    const int64_t lastStep = m_lastStep;
    if (lastStep == kNoStep) return now;
    const int64_t period = 1'000'000'000 / std::max(fps, 1);
    const int64_t sinceStep = now.time_since_epoch().count() - lastStep;
    const int64_t phase = (sinceStep % period + period) % period;
    return now + std::chrono::nanoseconds(period / 2 - phase);
}

std::shared_ptr<const FileClose> CRecorder::End(RecordPurpose purpose, int slot) {
    if (!IsSlot(slot)) return FileClose::Finished({}, 0);
    std::shared_ptr<CAviVfwWriter>& writer = m_writers[Index(purpose)][static_cast<size_t>(slot)];
    auto ending = std::move(m_recordings[Index(purpose)][static_cast<size_t>(slot)]);
    if (!ending)
        return FileClose::Finished(writer->GetFileName(), writer->Close());  // no frames on their way
    Publish();  // waits for a step in progress: no later step hands the writer frames
    // A compressor that fell behind does not hold the stop: what waits past the budget repeats.
    ending->hurryFrom = SteadyNanos() + std::chrono::nanoseconds(kStopBudget).count();
    Finish(slot, ending);
    auto close = std::make_shared<FileClose>(ending->successor->GetFileName());
    writer = std::move(ending->successor);
    {
        std::lock_guard lock(m_closingMutex);
        m_closing.push_back({close, ending->lane, ending});
    }
    // Behind the recording's frames in its lane: every frame taken is in the file before it closes.
    m_workers.Post(ending->lane, [this, ending, close] { CloseFile(*ending, *close); });
    return close;
}

void CRecorder::CloseFile(Recording& r, FileClose& close) {
    int result;
    bool created = true;
    if (r.openResult != 0) {
        result = r.openResult;
        created = false;
    } else if (r.abandoned) {
        r.writer->Abandon();
        result = CAviVfwWriter::kErrFileWrite;
    } else {
        r.progressAt = SteadyNanos();
        r.writer->AddGivenUpFrames(r.givenUp);
        const int closed = r.writer->Close();
        // A writer that failed closed its file itself: whoever waits must not take it as whole.
        result = closed == 0 && r.failed ? CAviVfwWriter::kErrFileWrite : closed;
    }
    // Off the list before the result is told: whoever has seen the result never finds the file
    // still closing (an exit would report it as finished by itself).
    {
        std::lock_guard lock(m_closingMutex);
        std::erase_if(m_closing, [&](const Finishing& c) { return c.close.get() == &close; });
    }
    close.Finish(result, created);
    if (m_closedSink) m_closedSink();
}

void CRecorder::AfterClose(std::shared_ptr<const FileClose> close, Closed then) {
    if (!close || !then) return;
    const bool done = close->Done();
    m_followUps.emplace_back(std::move(close), std::move(then));
    if (done && m_closedSink) m_closedSink();  // later, like any other: the caller goes on first
}

void CRecorder::RunClosed() {
    // A follow-up may end recordings and ask for more: those wait for the next round.
    std::vector<std::pair<std::shared_ptr<const FileClose>, Closed>> ready;
    std::erase_if(m_followUps, [&](auto& followUp) {
        if (!followUp.first->Done()) return false;
        ready.push_back(std::move(followUp));
        return true;
    });
    for (auto& [close, then] : ready) then(close->Wait());
}

std::vector<CRecorder::Finishing> CRecorder::ClosingNow() const {
    std::lock_guard lock(m_closingMutex);
    return m_closing;
}

CRecorder::StopReport CRecorder::FinishEnded(std::chrono::milliseconds stall,
                                             BootClock::time_point deadline) {
    using Clock = BootClock;
    StopReport report;
    const auto begun = Clock::now();
    // A file's own stop budget (from End) already keeps a slow compressor from holding it: what
    // waits here is the disk, and a disk that writes is waited for.
    const auto stalledAt = [&](const Finishing& c) {
        const auto progress =
            c.recording ? Clock::time_point(std::chrono::nanoseconds(c.recording->progressAt.load())) : begun;
        return std::min(deadline, std::max(progress, begun) + stall);
    };
    for (const Finishing& c : ClosingNow()) {
        if (c.givenUp) continue;
        bool finished = false;
        for (auto until = stalledAt(c); !finished; until = stalledAt(c)) {
            const auto now = Clock::now();
            if (now >= until) break;
            finished = c.close->WaitFor(std::chrono::ceil<std::chrono::milliseconds>(until - now));
        }
        if (finished || c.close->Done()) {
            report.finished.push_back(c.close->File());
            continue;
        }
        report.abandoned.push_back(c.close->File());
        if (c.recording) c.recording->abandoned = true;
        std::lock_guard lock(m_closingMutex);
        for (Finishing& mine : m_closing)
            if (mine.close == c.close) mine.givenUp = true;
    }
    RunClosed();
    return report;
}

void CRecorder::WaitClosed(const std::string& path) const {
    for (const Finishing& c : ClosingNow())
        if (c.close->File() == path) c.close->Wait();
}

std::shared_ptr<const FileClose> CRecorder::Closing(const std::string& path) const {
    for (const Finishing& c : ClosingNow())
        if (c.close->File() == path) return c.close;
    return nullptr;
}

std::vector<std::string> CRecorder::ClosingFiles() const {
    std::vector<std::string> files;
    for (const Finishing& c : ClosingNow()) files.push_back(c.close->File());
    return files;
}

std::vector<std::string> CRecorder::HeldFiles() const {
    std::vector<std::string> files = ClosingFiles();
    for (std::string& name : m_unfinishedFiles->Names()) files.push_back(std::move(name));
    // Under the plan's lock: End takes a recording's successor only once it left the plan.
    std::lock_guard step(m_stepMutex);
    if (m_plan)
        for (const SlotPlan& slot : *m_plan)
            for (const auto& recording : slot.recordings)
                files.push_back(recording->successor->GetFileName());
    return files;
}

uint64_t CRecorder::Current(RecordPurpose purpose, int slot) const {
    if (!IsSlot(slot)) return 0;
    const auto& recording = m_recordings[Index(purpose)][static_cast<size_t>(slot)];
    return recording ? recording->id : 0;
}

void CRecorder::EndAll() {
    for (RecordPurpose p : kRecordPurposes)
        for (int s = 0; s < kSlotCount; ++s)
            if (Current(p, s) != 0) End(p, s);
    m_workers.DrainAll();
    for (auto& bank : m_writers)
        for (auto& writer : bank) {
            // One opened without a recording; a failure to finish it is told through its notice.
            [[maybe_unused]] const int closed = writer->Close();
        }
}

void CRecorder::Flush() {
    m_workers.DrainAll();
}

RecordCounters CRecorder::Counters() const {
    return {m_written.load(), m_repeated.load(), m_dropped.load()};
}

void CRecorder::Publish() {
    auto plan = std::make_shared<Plan>();
    for (int s = 0; s < kSlotCount; ++s) {
        SlotPlan slot{s, m_sources[static_cast<size_t>(s)], 0, 0, {}};
        for (RecordPurpose p : kRecordPurposes)
            if (const auto& r = m_recordings[Index(p)][static_cast<size_t>(s)]) slot.recordings.push_back(r);
        if (slot.recordings.empty()) continue;
        slot.width = slot.recordings.front()->width;
        slot.height = slot.recordings.front()->height;
        plan->push_back(std::move(slot));
    }
    std::lock_guard step(m_stepMutex);
    m_plan = std::move(plan);
}

void CRecorder::Finish(int slot, const std::shared_ptr<Recording>& recording) {
    // The frames owed since the last step, so the file lasts as long as the recording did.
    std::lock_guard step(m_stepMutex);
    RecordSlot({slot, m_sources[static_cast<size_t>(slot)], recording->width, recording->height, {recording}},
               m_now(), true);
}

void CRecorder::RecordAllCameras() {
    std::lock_guard step(m_stepMutex);
    const auto now = m_now();
    m_lastStep = now.time_since_epoch().count();
    if (!m_plan) return;
    for (const SlotPlan& slot : *m_plan) RecordSlot(slot, now, false);
}

void CRecorder::RecordSlot(const SlotPlan& plan, Clock::time_point now, bool final) {
    SlotFrames& slot = m_slotFrames[static_cast<size_t>(plan.slot)];
    TakeLatestFrame(plan, slot);
    WriteRecordings(plan, CaptionedFrame(plan, slot, LostSignalSince(plan)), now, final);
}

std::optional<int64_t> CRecorder::LostSignalSince(const SlotPlan& plan) const {
    if (!plan.source.live || plan.source.device < 0 || !m_signal) return std::nullopt;
    return m_signal(plan.source.device);
}

void CRecorder::TakeLatestFrame(const SlotPlan& plan, SlotFrames& slot) {
    // A camera that is off, gone or of another size leaves the last good frame to be repeated.
    if (plan.source.live && plan.source.device >= 0 && m_reader)
        if (auto latest = m_reader(plan.source.device); latest && latest->IsPacked(plan.width, plan.height))
            slot.source = std::move(latest);
    if (!slot.source || !slot.source->IsPacked(plan.width, plan.height))
        slot.source = std::make_shared<const Frame>(plan.width, plan.height);  // black until a good one comes
}

CRecorder::SlotPicture CRecorder::CaptionedFrame(const SlotPlan& plan, SlotFrames& slot,
                                                 std::optional<int64_t> lostSince) {
    const int64_t second = NowSeconds();
    // As captured: the encoders share the captured frame and lay the caption over it as they read
    // it, so no picture is copied for it.
    if (!lostSince && !TurnsFrame(plan.source.viewType))
        return {slot.source,
                slot.caption.SharedOverlay(QSize(plan.width, plan.height), plan.source.camera, second)};
    std::shared_ptr<Frame> frame = slot.pool.Take();
    if (!frame->IsPacked(plan.width, plan.height)) frame->Reset(plan.width, plan.height);
    OrientFrame(plan.source.viewType, ViewOf(*slot.source), ViewOf(*frame));
    // A camera that sends nothing new keeps its timing in the file with its last picture, marked as
    // not of now.
    if (lostSince) MarkNoSignal(*frame, *lostSince);
    slot.caption.Draw(*frame, plan.source.camera, second);
    return {frame, nullptr};
}

void CRecorder::WriteRecordings(const SlotPlan& plan, const SlotPicture& picture, Clock::time_point now,
                                bool final) {
    const std::shared_ptr<const Frame>& frame = picture.frame;
    if (frame->Empty()) return;
    const auto bytes = static_cast<int64_t>(frame->data.size());
    std::chrono::milliseconds gap{0};
    // The slot's files take the same picture: those with the same compressor and size share its
    // compressed bytes.
    std::shared_ptr<SharedPackets> packets;
    if (plan.recordings.size() > 1) packets = std::make_shared<SharedPackets>();
    for (const auto& recording : plan.recordings) {
        Recording& r = *recording;
        if (r.failed || r.width != frame->width || r.height != frame->height) continue;
        const int64_t droppedBefore = r.pacer.Dropped();
        const int n = final ? r.pacer.TakeFinal(now) : r.pacer.Take(now);
        const int64_t dropped = r.pacer.Dropped() - droppedBefore;
        m_dropped += dropped;
        // Only a stop of the steps makes the pacer give up frames: its length in the files.
        gap = std::max(gap, std::chrono::milliseconds(dropped * 1000 / r.pacer.Fps()));
        if (n <= 0) continue;
        // An encoder this far behind, or encoders that hold as much as they may all together, give
        // up pictures rather than hold ever more of them; the last picture written stands in for
        // them, so the file keeps its length.
        const int queued = r.queued;
        if (!final && queued > 0 &&
            (queued + n > kMaxQueuedFrames ||
             (queued + n) * r.frameNanos > std::chrono::nanoseconds(kMaxBacklog).count() ||
             m_waitingBytes + bytes > m_waitingLimit)) {
            m_dropped += n;
            r.givenUp += n;
            GiveUp(plan.slot, recording, n);
            continue;
        }
        r.queued += n;
        m_waitingBytes += bytes;
        r.givenUpTail.reset();  // pictures given up later go behind this one
        // The end's frames are the time since the last step, not a step that came late.
        if (!final) m_repeated += n - 1;
        m_workers.Post(recording->lane, [this, slot = plan.slot, recording, picture, packets, n] {
            WriteFrames(slot, *recording, {picture.frame->data.data(), picture.overlay.get()}, packets.get(),
                        n);
            recording->queued -= n;
            m_waitingBytes -= static_cast<int64_t>(picture.frame->data.size());
        });
    }
    if (gap.count() > 0 && m_gap) m_gap(plan.slot, gap);
}

void CRecorder::WriteFrames(int slot, Recording& r, const OverlaidFrame& picture, SharedPackets* packets,
                            int count) {
    if (r.abandoned) return;
    // Past a stop's budget, a picture costs no compression: the last one stands in for it.
    const bool hurry = SteadyNanos() >= r.hurryFrom;
    for (int i = 0; i < count && !r.failed; ++i) {
        // The same picture again reuses the compressed bytes of the first.
        const bool fresh = i == 0 && !hurry;
        const int64_t begun = fresh ? SteadyNanos() : 0;
        const int rc = fresh ? r.writer->WriteFrame(picture, packets) : r.writer->RepeatFrame(picture);
        if (fresh) r.frameNanos = (r.frameNanos * 3 + (SteadyNanos() - begun)) / 4;
        if (i == 0 && hurry) {
            ++r.givenUp;
            ++m_dropped;
        }
        r.progressAt = SteadyNanos();
        if (rc == 0) {
            ++m_written;
            continue;
        }
        if (rc == CAviVfwWriter::kFrameLost) {
            ++m_dropped;  // the disk fails for now; the recording goes on
            if (!std::exchange(r.waitTold, true) && m_waits) m_waits(slot, r.purpose, r.id);
            continue;
        }
        // -1: closed meanwhile (a clip whose open failed), nothing to report.
        if (rc < -1) {
            r.failed = true;
            if (m_failed) m_failed(slot, r.purpose, r.id, true);
        }
        return;
    }
}

void CRecorder::GiveUp(int slot, const std::shared_ptr<Recording>& recording, int count) {
    // Pictures given up one step after another join the job still waiting for them, so a stalled
    // lane holds one job for them, not one a step.
    if (auto& tail = recording->givenUpTail) {
        int64_t waiting = tail->load();
        while (waiting >= 0 && !tail->compare_exchange_weak(waiting, waiting + count)) {
        }
        if (waiting >= 0) return;
    }
    recording->givenUpTail = std::make_shared<std::atomic<int64_t>>(count);
    m_workers.Post(recording->lane, [this, slot, recording, tail = recording->givenUpTail] {
        WriteGivenUp(slot, *recording, tail->exchange(-1));
    });
}

void CRecorder::WriteGivenUp(int slot, Recording& r, int64_t count) {
    if (r.abandoned) return;
    // The picture written before them stands in for each, its compressed bytes written again.
    for (int64_t i = 0; i < count && !r.failed; ++i) {
        const int rc = r.writer->RepeatFrame(nullptr);
        r.progressAt = SteadyNanos();
        if (rc == 0) continue;
        if (rc == CAviVfwWriter::kFrameLost && !std::exchange(r.waitTold, true) && m_waits)
            m_waits(slot, r.purpose, r.id);
        // Nothing to repeat (a file just begun), a closed writer or a disk that fails for now:
        // the rest are lost, as given up already.
        if (rc < -1 && rc != CAviVfwWriter::kErrBadParam) {
            r.failed = true;
            if (m_failed) m_failed(slot, r.purpose, r.id, true);
        }
        return;
    }
}
