#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "engine/cache/CacheSegmentList.h"
#include "engine/cache/ClipMerge.h"

// One merge of cached seconds in front of a finished recording, on a thread of its own. The UI
// thread fills it, starts it, and later joins it; the thread works on files only and ends with a
// report (kind, slot) - kind 4 motion, 2 period, 3 scheduler, 1 manual after a merge or when
// nothing was cached, 0 after a failure - which always names the slot.
class CAviMergeThread {
public:
    // Called once on the merge thread when it is done; it must not block on the UI thread.
    using Report = std::function<void(int kind, int slot)>;

    struct Params {
        int slot = 0;
        std::string purpose;  // "motion", "period", "scheduler", or empty for a manual recording
        int preSeconds = 0;   // N, the cached seconds wanted in front of the clip
        CachedWindow window;  // the cached seconds in front of the clip, fixed when it began
        ClipMergeJob job;
        // Where the job is kept while the merge runs (see MergeNote.h); gone once it ended, kept
        // when it was stopped, for the next start to do. Empty: none.
        std::string noteFile;
    };

    CAviMergeThread(Params params, MergeLog log, Report report);
    ~CAviMergeThread();  // stops and joins a thread still running
    CAviMergeThread(const CAviMergeThread&) = delete;
    CAviMergeThread& operator=(const CAviMergeThread&) = delete;

    // Writes the note, then starts the thread; false when it cannot be created (nothing will be
    // reported). Once.
    bool Start();
    // Asks the merge to give up at its next frame; the clip then stays as recorded until the next
    // start does the merge from its note.
    void RequestStop() { m_stop.request_stop(); }
    // Waits until the merge has reported, at most `timeout`; whether it has.
    bool WaitFinished(std::chrono::milliseconds timeout);
    // Joins the thread (after WaitFinished, or RequestStop for a prompt end).
    void Join();
    bool Finished() const { return m_finished.load(); }
    MergeOutcome Outcome() const { return m_outcome; }  // valid once Finished()

    int Slot() const { return m_params.slot; }
    const std::string& Purpose() const { return m_params.purpose; }
    const std::string& ClipFile() const { return m_params.job.clipFile; }
    // The window whose segments the merge reads.
    const CachedWindow& Window() const { return m_params.window; }

    // The report kind of a purpose after a good merge: 4, 2, 3, 1 for empty; 0 for any other.
    static int KindOfPurpose(const std::string& purpose);

private:
    void Run();

    Params m_params;
    MergeLog m_log;
    Report m_report;
    std::stop_source m_stop;  // asked before the start too
    std::atomic<bool> m_finished{false};
    MergeOutcome m_outcome = MergeOutcome::Failed;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::jthread m_thread;
};
