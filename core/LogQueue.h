#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/LogFile.h"

// The in-memory log: lines "YYYY-MM-DD HH:MM:SS|text" in the order they were added, written out
// to the daily log files. Every member may be called from any thread.
//
// When an append brings the queue to kFlushAt lines, the queue is written out at once. Once every
// kFlushAt lines written, however they were written, a notice "The latest N lines of log has been
// saved to the log file" is queued, N the lines written since the last one. Lines that cannot be
// written (no folder, disk full) stay queued, oldest first; appends try again after kFlushAt more
// lines (Flush at once), and beyond kMaxLines the oldest are dropped.
//
// With the writer started, queued lines reach the file within kWriteEvery, so a crash loses
// at most that much. A write that fails is said on `errors` (standard error) once per run of
// failures and tried again every kWriteEvery; lines dropped meanwhile are said there too and, once
// the file takes lines again, in the log itself; lines still unwritten when the queue ends are
// written to `errors`. Nothing is lost without a word.
class CLogQueue {
public:
    static constexpr size_t kFlushAt = 1000;
    static constexpr size_t kMaxLines = 10000;
    static constexpr std::chrono::milliseconds kWriteEvery{1000};

    // Writes through `file`, which nothing else may use afterwards; it must outlive the queue.
    // `errors` receives the reports of failed writes (standard error when null).
    explicit CLogQueue(CLogFile& file, std::FILE* errors = nullptr) : m_file(file), m_errors(errors) {}
    ~CLogQueue();  // stops the writer; unwritten lines of a failing file go to the error stream
    CLogQueue(const CLogQueue&) = delete;
    CLogQueue& operator=(const CLogQueue&) = delete;

    // Starts the thread ("log: writer") that writes the queue every kWriteEvery; nothing when
    // running. StopWriter joins it (the queue keeps its lines). Either from one owning thread.
    void StartWriter();
    void StopWriter();

    // A log line for `text` at time `when`, in local time.
    static std::string MakeLine(int64_t when, const std::string& text);

    // Appends `text` stamped with the current local time (the clock is read once).
    void Add(const std::string& text);
    // Appends a line already stamped with MakeLine, under the same rules as Add. Every control
    // character is written escaped (EscapeControls), so one entry stays one line of the file.
    void AddLine(std::string line);

    // `text` with each C0 control character and DEL written as "\t", "\r", "\n" or "\xHH"
    // (upper-case hex); every other byte, UTF-8 sequences included, as it stands.
    static std::string EscapeControls(const std::string& text);

    // Writes every queued line to the file of its own date and removes the written ones.
    // Returns the number written.
    size_t Flush();

    // Folder of the daily files, used by every later write (the general record's log folder).
    void SetFolder(const std::string& folder);
    // `failed` runs when a run of failed writes begins, on the thread that wrote, with the queue's
    // write lock held: it may only hand the news on (post it), never use the queue.
    void SetWriteFailedSink(std::function<void()> failed);

    // What this run logged, as queued: the lines written to the daily files (at most kMaxLines,
    // oldest first), then the queued ones.
    std::vector<std::string> Lines() const;
    // A copy of the queue: the lines not written yet.
    std::vector<std::string> Queued() const;
    // The lines this queue wrote to the daily files, as they were queued (the files hold every "|"
    // as a blank), oldest first, at most kMaxLines: the log browser shows them from here.
    std::vector<std::string> WrittenLines() const;
    size_t Size() const;
    // Drops every queued line without writing it, and forgets the written ones.
    void Clear();

private:
    size_t FlushLocked();  // caller holds m_writeMutex
    void FlushIfFull();    // caller holds neither mutex
    void TrimLocked();     // caller holds m_mutex
    // Says on the error stream what a write attempt did to a run of failures; caller holds
    // m_writeMutex.
    void ReportLocked(bool failed, size_t unwritten);
    void Say(const std::string& text);
    void WriterLoop(std::stop_token stop);

    CLogFile& m_file;
    std::mutex m_writeMutex;     // one write at a time; guards m_file. Taken before m_mutex.
    mutable std::mutex m_mutex;  // guards m_lines
    std::deque<std::string> m_lines;
    std::deque<std::string> m_inFlight;  // the batch being written (m_mutex; changed under both)
    std::deque<std::string> m_written;   // what the files received, as queued
    size_t m_appendsBeforeRetry = 0;     // after a failed write, appends wait this long to try again
    size_t m_dropped = 0;                // lines dropped from the front, not yet said (m_mutex)
    size_t m_lostInRun = 0;              // lines dropped during the current run of failures
    bool m_failing = false;              // the last write attempt failed (m_writeMutex)
    size_t m_sinceNotice = 0;            // lines written since the last notice (m_writeMutex)

    std::function<void()> m_writeFailed;  // m_writeMutex

    std::FILE* m_errors;
    std::mutex m_writerMutex;
    std::condition_variable_any m_writerWake;
    std::jthread m_writer;
};
