#pragma once
#include <deque>
#include <string>

// Writer of the daily log files: folder + "/" + "%04d%02d%02d" + "log.txt", lines appended with
// CR LF line ends. Every line goes to the file of the date in its own prefix, so lines queued
// before midnight land in their own day's file whenever they are written. Never throws; not
// thread-safe on its own (the log queue serialises its use).
class CLogFile {
public:
    CLogFile() = default;
    virtual ~CLogFile();
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // Folder of the daily files; empty means none, and nothing can be opened.
    void SetFolder(std::string folder) { m_strFolder = std::move(folder); }
    const std::string& Folder() const { return m_strFolder; }

    // Path of the daily file of a date.
    std::string DailyPath(int year, int month, int day) const;
    // Opens the daily file of a date for appending, creating it when missing. False when no folder
    // is set or the file cannot be opened.
    bool Open(int year, int month, int day);
    // Appends `line` and a line end; false when the file is not open or the write fails, and then
    // no part of the line stays in the file (a line is never left half written to be doubled by
    // the retry).
    bool WriteLine(const std::string& line);
    void Close();
    bool IsOpen() const { return m_bOpen; }
    const std::string& Path() const { return m_strPath; }
    // Why the last Open or WriteLine failed: the path and the system's reason.
    const std::string& LastError() const { return m_lastError; }

    // Writes `lines` from the front in order, each with every "|" turned into a blank, into the
    // file of the date in its "YYYY-MM-DD " prefix (today's when none can be read). Returns how
    // many lines from the front were written; stops at the first failure so the rest can be tried
    // again later. Leaves no file open.
    size_t WriteLines(const std::deque<std::string>& lines);

    // Reads the date of a log line's prefix; false when it has none.
    static bool LineDate(const std::string& line, int& year, int& month, int& day);

private:
    std::string m_strFolder;
    std::string m_strPath;  // file last opened
    std::string m_lastError;
    int m_fd = -1;
    bool m_bOpen = false;
};
