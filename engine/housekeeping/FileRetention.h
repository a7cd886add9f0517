#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <string>

// Deletes recordings, snapshots and logs by age, and the oldest of them while a disk runs short.
// Files are those of ListFolderFiles (a folder and an extension; hidden files never). "Now" is
// NowSeconds(). A file that cannot be removed is logged and skipped, never retried. UI thread.
class FileRetention {
public:
    using LogSink = std::function<void(const std::string& line)>;
    // Free space of the disk holding a path in KB; -1 when unknown.
    using FreeSpace = std::function<int64_t(const std::string& path)>;

    explicit FileRetention(LogSink log, FreeSpace freeSpace = {});

    // Removes every file at least `days` whole days old. Days <= 0 remove nothing: a typed 0
    // must not empty the folder. Returns the number removed.
    int DeleteFilesOlderThan(const std::string& folder, const std::string& extension, int days) const;

    // The file written earliest, strictly before now and not in `skip`; ties keep the first found.
    // False (path empty) when there is none.
    bool FindOldestFile(const std::string& folder, const std::string& extension,
                        const std::set<std::string>& skip, std::string& path, int64_t& writeTime) const;

    // When the free space of the folder's disk is below `limitMB`, removes the oldest files one by
    // one until it is above the limit or none is left. An unknown free space counts as more than
    // any limit, so it never starts or continues a deletion. Returns the number removed.
    int DeleteOldestWhileBelow(const std::string& folder, const std::string& extension,
                               int64_t limitMB) const;

private:
    bool Remove(const std::string& path) const;
    int64_t FreeKB(const std::string& path) const;

    LogSink m_log;
    FreeSpace m_freeSpace;
};
