/*
 * Appends log lines to one text file per day, choosing the file from the date at the start of each
 * line. WriteLines drives the rest: it reads the date with LineDate, opens the matching file when
 * the date changes, and passes a cleaned copy to WriteLine. At most one descriptor is open at a
 * time, and m_lastError outlives Close, so a caller can still ask why a batch stopped.
 */
#include "core/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/HelperFunc.h"
#include "platform/app/Clock.h"

namespace {
// Digits only, at least one, value within `max`.
bool ReadNumber(const std::string& s, size_t begin, size_t end, int max, int& out) {
    // An empty range is no number, so two adjacent dashes do not read as zero.
    if (begin >= end) return false;
    long v = 0;
    for (size_t i = begin; i < end; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        // Checking after each digit stops a long run of digits before v can overflow.
        if (v > max) return false;
    }
    out = static_cast<int>(v);
    return true;
}
}  // namespace

CLogFile::~CLogFile() {
    Close();
}

std::string CLogFile::DailyPath(int year, int month, int day) const {
    char name[64];
    std::snprintf(name, sizeof name, "%04d%02d%02dlog.txt", year, month, day);
    if (!m_strFolder.empty() && m_strFolder.back() == '/') return m_strFolder + name;
    return m_strFolder + "/" + name;
}

bool CLogFile::Open(int year, int month, int day) {
    Close();
    if (m_strFolder.empty()) {  // never a file at the root
        m_lastError = "no log folder is set";
        return false;
    }
    m_strPath = DailyPath(year, month, day);
    // O_APPEND places each write at the current end of the file, and O_CLOEXEC keeps the
    // descriptor out of programs started with exec.
    m_fd = ::open(m_strPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    m_bOpen = m_fd >= 0;
    if (!m_bOpen) m_lastError = m_strPath + ": " + std::strerror(errno);
    return m_bOpen;
}

bool CLogFile::WriteLine(const std::string& line) {
    if (!m_bOpen) return false;
    std::string out = line + "\r\n";
    const char* p = out.data();
    size_t left = out.size();
    // write may take only part of the buffer, so the loop continues from where it stopped.
    while (left > 0) {
        ssize_t n = ::write(m_fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            m_lastError = m_strPath + ": " + std::strerror(errno);
            // If 20 of 50 bytes went out before the error, left is 30 and partial is 20, and those
            // 20 are cut off the end again. This relies on them being the last bytes in the file.
            const size_t partial = out.size() - left;
            struct stat st {};
            if (partial > 0 && ::fstat(m_fd, &st) == 0 && st.st_size >= static_cast<off_t>(partial))
                (void)!::ftruncate(m_fd, st.st_size - static_cast<off_t>(partial));
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

void CLogFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_bOpen = false;
}

// For a four-digit year and two-digit month and day, the dashes sit at 4 and 7 and the blank at
// 10. Days are checked only against 31, not against the month.
bool CLogFile::LineDate(const std::string& line, int& year, int& month, int& day) {
    size_t dash1 = line.find('-');
    if (dash1 == std::string::npos) return false;
    size_t dash2 = line.find('-', dash1 + 1);
    if (dash2 == std::string::npos) return false;
    size_t blank = line.find(' ', dash2 + 1);
    if (blank == std::string::npos) return false;
    return ReadNumber(line, 0, dash1, 99999, year) && ReadNumber(line, dash1 + 1, dash2, 12, month) &&
           ReadNumber(line, dash2 + 1, blank, 31, day) && month >= 1 && day >= 1;
}

size_t CLogFile::WriteLines(const std::deque<std::string>& lines) {
    size_t written = 0;
    int openDate = -1;  // yyyymmdd of the open file
    for (const auto& line : lines) {
        int y = 0, m = 0, d = 0;
        if (!LineDate(line, y, m, d)) {
            struct tm now {};
            CHelperFunc::LocalTime(NowSeconds(), now);
            y = now.tm_year + 1900;
            m = now.tm_mon + 1;
            d = now.tm_mday;
        }
        const int date = (y * 100 + m) * 100 + d;
        // Consecutive lines of one day share the open file.
        if (date != openDate || !m_bOpen) {
            if (!Open(y, m, d)) break;
            openDate = date;
        }
        // The bars are replaced in a copy; the caller's line keeps them for a later retry.
        std::string copy = line;
        for (auto& c : copy)
            if (c == '|') c = ' ';
        if (!WriteLine(copy)) break;
        ++written;
    }
    Close();
    return written;
}
