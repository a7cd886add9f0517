/*
 * Collects log lines in memory and writes them out in batches, from a background thread or from an
 * append that finds the queue full. A line moves from m_lines to m_inFlight during a write, then
 * to m_written, or back to the front of m_lines if the write failed. m_writeMutex serialises
 * writes and guards the file; m_mutex guards the three lists and is not held during file output,
 * so appends need not wait for the disk. Where both are needed, m_writeMutex is taken first.
 */
#include "core/LogQueue.h"

#include <algorithm>
#include <ctime>

#include "core/HelperFunc.h"
#include "platform/app/Clock.h"
#include "platform/app/NamedThread.h"

CLogQueue::~CLogQueue() {
    // The writer thread uses this object, so it has to end before the members go away.
    StopWriter();
    std::lock_guard write(m_writeMutex);
    std::lock_guard lock(m_mutex);
    if (!m_failing || m_lines.empty()) return;
    Say("Log: " + std::to_string(m_lines.size()) + " lines could not be written to the log file (" +
        m_file.LastError() + "); here they are:");
    for (const std::string& line : m_lines) Say(line);
}

// A second call does nothing while the thread exists. Neither this nor StopWriter locks m_writer,
// so their calls must not overlap.
void CLogQueue::StartWriter() {
    if (m_writer.joinable()) return;
    m_writer = StartNamedThread("log: writer", [this](std::stop_token stop) { WriterLoop(stop); });
}

// Joins without a last flush: lines still queued stay in memory.
void CLogQueue::StopWriter() {
    if (!m_writer.joinable()) return;
    m_writer.request_stop();
    m_writerWake.notify_all();
    m_writer.join();
    m_writer = {};
}

void CLogQueue::WriterLoop(std::stop_token stop) {
    std::unique_lock lock(m_writerMutex);
    while (!stop.stop_requested()) {
        // The predicate is constantly false, so the wait ends only when the period runs out or a
        // stop is requested; a spurious wake-up does not cause an early write.
        m_writerWake.wait_for(lock, stop, kWriteEvery, [] { return false; });
        if (stop.stop_requested()) break;
        lock.unlock();
        if (Size() > 0) Flush();
        lock.lock();
    }
}

// Reports go to a stream instead of the queue, since the log file is the very thing that is
// failing.
void CLogQueue::Say(const std::string& text) {
    std::FILE* out = m_errors ? m_errors : stderr;
    std::fprintf(out, "%s\n", text.c_str());
    std::fflush(out);
}

// Expects m_writeMutex held and m_mutex free, as it takes the latter itself. m_failing remembers
// the previous outcome, so the start and the end of a run of failures are each announced once,
// however many attempts lie between.
void CLogQueue::ReportLocked(bool failed, size_t unwritten) {
    size_t dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped = m_dropped;
        m_dropped = 0;
    }
    m_lostInRun += dropped;
    if (failed && !m_failing) {
        Say("Log: writing the log file failed (" + m_file.LastError() + "); " + std::to_string(unwritten) +
            " lines are kept and tried again every second.");
        // The sink runs with m_writeMutex held, so it must not call back into methods that take
        // it, such as Flush or SetFolder.
        if (m_writeFailed) m_writeFailed();
    }
    if (dropped > 0)
        Say("Log: the log file still cannot be written (" + m_file.LastError() + "); the oldest " +
            std::to_string(dropped) + " lines were dropped.");
    if (!failed && m_failing) {
        Say("Log: the log file is written again.");
        if (m_lostInRun > 0) {
            std::string notice =
                MakeLine(NowSeconds(), std::to_string(m_lostInRun) +
                                           " lines of log were lost while the log file could not be written");
            m_lostInRun = 0;
            std::lock_guard lock(m_mutex);
            // The notice joins the queue and reaches the file with a later batch, behind the lines
            // just written.
            m_lines.push_back(std::move(notice));
        }
    }
    m_failing = failed;
}

// The date and blank at the front are what CLogFile::LineDate reads to choose the day's file; the
// bar separates the time from the text.
std::string CLogQueue::MakeLine(int64_t when, const std::string& text) {
    struct tm t {};
    CHelperFunc::LocalTime(when, t);
    return CHelperFunc::FormatDate(t) + " " + CHelperFunc::FormatTimeSec(t) + "|" + text;
}

void CLogQueue::Add(const std::string& text) {
    AddLine(MakeLine(NowSeconds(), text));
}

std::string CLogQueue::EscapeControls(const std::string& text) {
    const auto control = [](unsigned char c) { return c < 0x20 || c == 0x7F; };
    if (std::none_of(text.begin(), text.end(), control)) return text;
    std::string out;
    out.reserve(text.size() + 8);
    for (const char ch : text) {
        // As a signed char, bytes from 0x80 up would be negative and count as controls; the cast
        // lets UTF-8 text through unchanged.
        const auto c = static_cast<unsigned char>(ch);
        if (!control(c)) {
            out += ch;
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            static const char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            // The high half of the byte comes first: 0x1B gives '1' and then 'B'.
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

void CLogQueue::AddLine(std::string line) {
    // A name read from the settings (a camera's, a client's) must not end the entry and forge
    // the next one, nor put a NUL into the file.
    line = EscapeControls(line);
    bool due = false;
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(std::move(line));
        TrimLocked();
        if (m_lines.size() >= kFlushAt) {
            // While the file cannot be written, not every append pays for another attempt.
            if (m_appendsBeforeRetry > 0) --m_appendsBeforeRetry;
            due = m_appendsBeforeRetry == 0;
        }
    }
    // Called after m_mutex is released, because flushing takes m_writeMutex first and then
    // m_mutex.
    if (due) FlushIfFull();
}

void CLogQueue::FlushIfFull() {
    std::lock_guard write(m_writeMutex);
    {
        // Another thread may have written the queue out while this one waited.
        std::lock_guard lock(m_mutex);
        if (m_lines.size() < kFlushAt) return;
    }
    FlushLocked();
}

size_t CLogQueue::Flush() {
    std::lock_guard write(m_writeMutex);
    return FlushLocked();
}

size_t CLogQueue::FlushLocked() {
    {
        // The batch stays readable while it is written: a reader never misses a line in transit.
        std::lock_guard lock(m_mutex);
        // m_inFlight is empty between flushes, so the swap also leaves m_lines empty for new
        // appends.
        m_inFlight.swap(m_lines);
    }
    if (m_inFlight.empty()) return 0;
    // Reading m_inFlight without m_mutex works here because only holders of m_writeMutex change
    // it.
    const size_t written = m_file.WriteLines(m_inFlight);
    ReportLocked(written < m_inFlight.size(), m_inFlight.size() - written);
    std::lock_guard lock(m_mutex);
    const auto unwritten = m_inFlight.begin() + static_cast<std::ptrdiff_t>(written);
    // Written lines stay in memory for readers, up to the newest kMaxLines.
    m_written.insert(m_written.end(), m_inFlight.begin(), unwritten);
    while (m_written.size() > kMaxLines) m_written.pop_front();
    m_appendsBeforeRetry = 0;
    // With 10 lines in flight, 4 written and 3 added meanwhile, m_lines ends up with the 6
    // unwritten ones followed by the 3 new ones. If that exceeds the limit, the oldest are dropped
    // and counted for the next report.
    if (written < m_inFlight.size()) {
        // The unwritten lines are older than any added meanwhile: they go back in front.
        m_lines.insert(m_lines.begin(), unwritten, m_inFlight.end());
        TrimLocked();
        m_appendsBeforeRetry = kFlushAt;
    }
    // Cleared under the same lock as the moves above, so a reader sees no line twice.
    m_inFlight.clear();
    // Counted over every write: the writer empties the queue long before it holds kFlushAt lines.
    m_sinceNotice += written;
    if (m_sinceNotice >= kFlushAt) {
        // Pushed directly, since AddLine would lock m_mutex again.
        m_lines.push_back(MakeLine(NowSeconds(), "The latest " + std::to_string(m_sinceNotice) +
                                                     " lines of log has been saved to the log file"));
        m_sinceNotice = 0;
        TrimLocked();
    }
    return written;
}

// Waits for a running write to finish; lines still queued go to the new folder.
void CLogQueue::SetFolder(const std::string& folder) {
    std::lock_guard write(m_writeMutex);
    m_file.SetFolder(folder);
}

void CLogQueue::SetWriteFailedSink(std::function<void()> failed) {
    std::lock_guard write(m_writeMutex);
    m_writeFailed = std::move(failed);
}

// The three lists are joined oldest first under one lock, so a line moving between them is neither
// missed nor repeated.
std::vector<std::string> CLogQueue::Lines() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> lines(m_written.begin(), m_written.end());
    lines.insert(lines.end(), m_inFlight.begin(), m_inFlight.end());
    lines.insert(lines.end(), m_lines.begin(), m_lines.end());
    return lines;
}

std::vector<std::string> CLogQueue::Queued() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> lines(m_inFlight.begin(), m_inFlight.end());
    lines.insert(lines.end(), m_lines.begin(), m_lines.end());
    return lines;
}

std::vector<std::string> CLogQueue::WrittenLines() const {
    std::lock_guard lock(m_mutex);
    return {m_written.begin(), m_written.end()};
}

size_t CLogQueue::Size() const {
    std::lock_guard lock(m_mutex);
    return m_lines.size();
}

// Holding m_writeMutex means no batch is in flight, so no line can return to the queue afterwards.
void CLogQueue::Clear() {
    std::lock_guard write(m_writeMutex);
    std::lock_guard lock(m_mutex);
    m_lines.clear();
    m_lines.shrink_to_fit();
    m_written.clear();
    m_written.shrink_to_fit();
}

// The caller holds m_mutex. Dropped lines are counted here and reported by the next ReportLocked.
void CLogQueue::TrimLocked() {
    while (m_lines.size() > kMaxLines) {
        m_lines.pop_front();
        ++m_dropped;
    }
}
