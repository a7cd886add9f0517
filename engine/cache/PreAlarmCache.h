#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/CameraData.h"
#include "core/DisplaySlots.h"
#include "engine/cache/AviMergeThread.h"
#include "engine/cache/CacheSegmentList.h"
#include "engine/recording/FileClose.h"
#include "engine/recording/RecordPurpose.h"
#include "platform/app/Clock.h"
#include "platform/media/WritableFile.h"

// The pre-alarm cache of every display slot: one-second segments recorded while a camera asks for
// them, the newest kept; the cached seconds each recording gets, fixed when it begins; the merges
// that put them in front of a finished recording; and what an exit that cut a merge leaves. The
// recorder, the log and the hub's messages are the host's. UI thread, but where a member says.
class PreAlarmCache {
public:
    // How long the exit waits for running merges before it stops them, when the exit has no bound;
    // with one, the merges end this long before it, so that what they leave is cleared in time.
    static constexpr std::chrono::seconds kMergeJoinLimit{60};
    static constexpr std::chrono::seconds kMergeExitMargin{2};

    struct Host {
        std::function<void(const std::string& line)> log;
        // The camera a slot shows; none for an empty slot.
        std::function<const CCameraData*(int slot)> camera;
        // Names the slot's next segment: its file, and the calendar second the name is made from.
        std::function<std::pair<std::string, int64_t>(int slot)> nameSegment;
        // Starts recording the slot's segment into `path`; whether it started.
        std::function<bool(int slot, const std::string& path)> startSegment;
        // Whether a recording of `purpose` runs on the slot.
        std::function<bool(RecordPurpose purpose, int slot)> recording;
        // Ends the slot's segment being recorded; `closed` (when given) gets, on the UI thread once
        // its file is finished, whether it was finished whole and whether it was ever created.
        std::function<void(int slot, std::function<void(bool whole, bool created)> closed)> endSegment;
        // Waits until a segment whose recording ended is finished. Merge threads.
        std::function<void(const std::string& path)> waitSegment;
        // When the file at `path` is a segment whose recording is still finishing it, runs `then` on
        // the UI thread once it is finished; else never. Optional.
        std::function<void(const std::string& path, std::function<void()> then)> afterSegmentClose;
        // Sets or kills the rotation's timer.
        std::function<void(bool on)> rotateTimer;
        // Tells the UI thread that a merge of the slot ended, with its report kind. Merge threads;
        // it must not wait for the UI thread, which may be joining the merge.
        std::function<void(int kind, int slot)> mergeEnded;
        // Delivers a slot's merged alert clip again.
        std::function<void(int slot, RecordPurpose purpose)> deliverMerged;
        // The folder of the segments and the merges' scratch files.
        std::function<std::string()> cacheFolder;
    };

    // The per-slot tables the hub keeps and the rest of the hub reads: the segments, the second
    // of the one being recorded, whether segments are recorded, whether a merge is pending.
    struct Tables {
        std::array<CCacheSegmentList, kSlotCount>& segments;
        std::array<int64_t, kSlotCount>& segmentStart;
        std::array<int, kSlotCount>& recording;
        std::array<int, kSlotCount>& mergePending;
    };

    PreAlarmCache(Tables tables, Host host);
    ~PreAlarmCache();  // stops and joins the merges still running
    PreAlarmCache(const PreAlarmCache&) = delete;
    PreAlarmCache& operator=(const PreAlarmCache&) = delete;

    // The clock that does not step, by which cached seconds are picked.
    void SetClock(std::function<SteadyTime()> now) { m_clock = std::move(now); }
    // Where merged files are written (merges started afterwards).
    void SetMergeFileOpener(FileOpener opener) { m_mergeOpener = std::move(opener); }

    // Starts the segments of every slot whose camera asks for the cache and has none running, and
    // sets or kills the rotation's timer.
    void Start();
    // Each second: ends the segment of the second gone and starts the next, or stops the cache of
    // a slot whose camera no longer asks for it; prunes to the newest N.
    void Rotate();
    // The slot's camera went or moved: its cache stops and every segment goes.
    void StopSlot(int slot);
    // The slot's camera changed its codec: the segment being recorded ends, and every segment goes.
    void ClearSlot(int slot);
    // Drops the slot's segments older than the newest `keep`, but those a merge may still read.
    void Prune(int slot, int keep);

    // The segment of `second` failed: to start when its file was never `created`, else to stop.
    // Logged once until a later one records its whole second.
    void SegmentFailed(int slot, int64_t second, bool created);

    const std::vector<CacheSegment>& Segments(int slot) const;
    // Whether a slot's segments name `path`.
    bool Listed(const std::string& path) const;

    // Fixes the cached seconds of the recording of (purpose, slot) beginning now: none unless its
    // camera merges that purpose.
    void FixWindow(RecordPurpose purpose, int slot);
    const CachedWindow& Window(RecordPurpose purpose, int slot) const;

    // Starts merging the cached seconds of `window` in front of the finished `clipFile`: 1 started,
    // 0 when it could not be (the slot's pending flag is then brought up to date). The merge waits
    // for `clipClose` (none: the clip is finished already) and gives up when the file could not be
    // finished.
    int StartMerge(RecordPurpose purpose, int slot, const std::string& clipFile, const CachedWindow& window,
                   std::shared_ptr<const FileClose> clipClose);
    // After an alert clip of `purpose` ended into `clipFile`: merges its fixed seconds in front when
    // its camera asks for it; a merge that cannot start is logged.
    void MergeAlertClip(RecordPurpose purpose, int slot, const std::string& clipFile,
                        std::shared_ptr<const FileClose> clipClose);
    // A merge of the slot reported: every ended merge of the slot is joined, the pending flag brought
    // up to date, and merged alert clips delivered again.
    void MergeEnded(int slot);
    // The slot's pending flag: a merge runs, or a recording that will merge does.
    void UpdateMergePending(int slot);
    bool MergePending(int slot) const;
    int MergesRunning() const { return static_cast<int>(m_merges.size()); }
    // The files the merges not yet ended read and write: each one's clip and its merged file.
    std::vector<std::string> FilesOfRunningMerges() const;
    // Stops the merges still there and joins them (a merge its disk holds is waited for).
    void EndMerges() { m_merges.clear(); }

    // Start-up: does the merges the last run cut short, removes what else it left of the cache,
    // and logs both. Before the cache records.
    void RemoveLeftovers(const std::string& videoFolder);
    // Exit: the merges end, each waited for until `deadline` and then stopped, those stopped joined
    // within a second more; then the cache stops and every segment goes but those a stopped merge
    // needs, which the next start does. Whether any merge was still there.
    bool Stop(BootClock::time_point deadline);

private:
    void StartSegment(int slot);
    void SegmentRecorded(int slot, int64_t second);
    // The seconds the slot's running merges read.
    std::vector<CachedWindow> MergeWindows(int slot) const;
    // Those, and the seconds a recording of the slot running or beginning now will merge.
    std::vector<CachedWindow> PendingWindows(int slot) const;
    // The cached seconds a recording of the slot beginning now gets.
    CachedWindow WindowNow(int slot) const;
    void KillTimerWhenIdle();

    Tables m_tables;
    Host m_host;
    std::function<SteadyTime()> m_clock = [] { return BootClock::now(); };
    FileOpener m_mergeOpener = OpenWritableFile;
    // When the segment being recorded began, by the clock that does not step.
    std::array<SteadyTime, kSlotCount> m_segmentBegun{};
    // The cached seconds of each recording, fixed when it began; its merge takes them.
    std::array<std::array<CachedWindow, kSlotCount>, kRecordPurposeCount> m_windows{};
    // The slot's cache could not record its segment of m_failedSecond; cleared by a later one
    // recorded whole (an earlier one finishing late says nothing of the disk now).
    std::array<int, kSlotCount> m_failing{};
    std::array<int64_t, kSlotCount> m_failedSecond{};
    // The merges not yet reported; last, so they are joined before the rest goes.
    std::vector<std::unique_ptr<CAviMergeThread>> m_merges;
};
