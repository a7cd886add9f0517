#pragma once
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "core/LogFile.h"

// The in-memory log: lines "YYYY-MM-DD HH:MM:SS|text" in the order they were added, written out
// to the daily log files. Every member may be called from any thread.
//
// When an append brings the queue to kFlushAt lines, the queue is written out at once and, when
// lines were written, a notice "The latest N lines of log has been saved to the log file" is
// queued. Lines that cannot be written (no folder, disk full) stay queued, oldest first; appends
// try again after kFlushAt more lines (Flush at once), and beyond kMaxLines the oldest are dropped.
class CLogQueue {
public:
    static constexpr size_t kFlushAt = 1000;
    static constexpr size_t kMaxLines = 10000;

    // Writes through `file`, which nothing else may use afterwards; it must outlive the queue.
    explicit CLogQueue(CLogFile& file) : m_file(file) {}
    CLogQueue(const CLogQueue&) = delete;
    CLogQueue& operator=(const CLogQueue&) = delete;

    // A log line for `text` at time `when`, in local time.
    static std::string MakeLine(int64_t when, const std::string& text);

    // Appends `text` stamped with the current local time (the clock is read once).
    void Add(const std::string& text);
    // Appends a line already stamped with MakeLine, under the same rules as Add.
    void AddLine(std::string line);

    // Writes every queued line to the file of its own date and removes the written ones.
    // Returns the number written.
    size_t Flush();

    // Folder of the daily files, used by every later write (the general record's log folder).
    void SetFolder(const std::string& folder);

    // A copy of the queue, for the log browser.
    std::vector<std::string> Lines() const;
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

    CLogFile& m_file;
    std::mutex m_writeMutex;     // one write at a time; guards m_file. Taken before m_mutex.
    mutable std::mutex m_mutex;  // guards m_lines
    std::deque<std::string> m_lines;
    std::deque<std::string> m_written;  // what the files received, as queued
    size_t m_appendsBeforeRetry = 0;  // after a failed write, appends wait this long to try again
};
