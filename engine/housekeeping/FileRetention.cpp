/*
 * Deletes a folder's files by two rules: those past an age in days, and the oldest first while the
 * disk is short of space. Both take their candidates from ListFolderFiles and delete through
 * Remove, whose result decides what is counted. The space rule lists the folder and measures the
 * disk anew on each pass.
 */
#include "engine/housekeeping/FileRetention.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/housekeeping/FolderFiles.h"
#include "platform/app/Clock.h"
#include "platform/app/DiskSpace.h"

FileRetention::FileRetention(LogSink log, FreeSpace freeSpace)
    : m_log(std::move(log)), m_freeSpace(freeSpace ? std::move(freeSpace) : FreeSpace(FreeDiskSpaceKB)) {}

bool FileRetention::Remove(const std::string& path) const {
    if (::unlink(path.c_str()) == 0) return true;
    if (m_log) m_log("Failed to delete the file " + path + " (" + std::strerror(errno) + ").");
    return false;
}

int64_t FileRetention::FreeKB(const std::string& path) const {
    return m_freeSpace(path);
}

int FileRetention::DeleteFilesOlderThan(const std::string& folder, const std::string& extension,
                                        int days) const {
    if (days <= 0) return 0;
    const int64_t now = NowSeconds();
    int removed = 0;
    // With days = 7, an age of 604799 seconds counts as 6 days and the file stays; at 604800 it
    // goes. A write time ahead of now gives zero or less, so that file stays too.
    for (const FolderFile& file : ListFolderFiles(folder, extension))
        if (AgeInDays(file.writeTime, now) >= days && Remove(file.path)) ++removed;
    return removed;
}

bool FileRetention::FindOldestFile(const std::string& folder, const std::string& extension,
                                   const std::set<std::string>& skip, std::string& path,
                                   int64_t& writeTime) const {
    path.clear();
    writeTime = NowSeconds();
    for (const FolderFile& file : ListFolderFiles(folder, extension)) {
        if (file.writeTime < writeTime && !skip.count(file.path)) {
            path = file.path;
            writeTime = file.writeTime;
        }
    }
    return !path.empty();
}

int FileRetention::DeleteOldestWhileBelow(const std::string& folder, const std::string& extension,
                                          int64_t limitMB) const {
    const int64_t limitKB = limitMB * 1024;
    const int64_t before = FreeKB(folder);
    // Exactly at the limit nothing starts, but a run under way goes on: for 100 MB, 102400 KB free
    // starts nothing, while a run begun at 102399 stops only above 102400.
    if (before < 0 || before >= limitKB) return 0;
    std::set<std::string> failed;  // each file that resists is tried once
    int removed = 0;
    std::string path;
    int64_t writeTime = 0;
    // Without `failed`, a file that resists would be the oldest again on every pass and the loop
    // would not end.
    while (FindOldestFile(folder, extension, failed, path, writeTime)) {
        if (Remove(path))
            ++removed;
        else
            failed.insert(path);
        const int64_t free = FreeKB(folder);
        if (free < 0 || free > limitKB) break;
    }
    return removed;
}
