#include "engine/housekeeping/BackupJob.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/HelperFunc.h"
#include "engine/housekeeping/FolderFiles.h"

namespace fs = std::filesystem;

namespace {
bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies without replacing; a partial copy is removed.
bool CopyNew(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (fs::copy_file(from, to, fs::copy_options::none, ec)) return true;
    if (ec && ec != std::errc::file_exists) fs::remove(to, ec);
    return false;
}

bool CopyReplacing(const std::string& from, const std::string& to) {
    std::error_code ec;
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
}

// Moves without replacing an existing file; across file systems by copying, then removing.
bool MoveNew(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS) return false;
    if (!CopyNew(from, to)) return false;
    std::error_code ec;
    return fs::remove(from, ec);
}

void BackUpFolder(const std::string& folder, const std::string& extension, bool move,
                  const std::string& target, const BackupJob::HeldFile& held) {
    for (const FolderFile& file : ListFolderFiles(folder, extension)) {
        if (held && held(file.path)) continue;
        const std::string to = target + "/" + file.name;
        if (move)
            MoveNew(file.path, to);
        else
            CopyNew(file.path, to);
    }
}
}  // namespace

bool BackupJob::IsDue(const CBackupSetData& s, const std::tm& local) {
    switch (s.m_nKind) {
        case 0:
            return local.tm_min == s.m_nHourlyMinute;
        case 1:
            return local.tm_hour == s.m_nDailyHour && local.tm_min == s.m_nDailyMinute;
        case 2:
            return local.tm_wday == s.m_nWeekDay && local.tm_hour == s.m_nWeeklyHour &&
                   local.tm_min == s.m_nWeeklyMinute;
        default:
            return false;
    }
}

bool BackupJob::Run(const CBackupSetData& s, const Sources& sources, int64_t now, const HeldFile& held,
                    const LogSink& log) {
    const std::string& dest = s.m_strDestFolder;
    if (dest.empty() || dest[0] != '/' || !IsFolder(dest)) {
        if (log) log("Backup failed: the destination folder is not set.");
        return false;
    }
    std::tm local{};
    if (!CHelperFunc::LocalTime(now, local)) return false;
    const std::string target = (dest.back() == '/' ? dest : dest + "/") + CHelperFunc::FormatDate(local);
    ::mkdir(target.c_str(), 0755);
    if (!IsFolder(target)) return false;

    if (s.m_bSnapshots == 1)
        BackUpFolder(sources.snapshotFolder, ".jpg", s.m_bMoveSnapshots == 1, target, held);
    if (s.m_bVideos == 1) BackUpFolder(sources.videoFolder, ".avi", s.m_bMoveVideos == 1, target, held);
    if (s.m_bMoveSnapshots == 0) {
        if (s.m_bLogs == 1)
            for (const FolderFile& file : ListFolderFiles(sources.logFolder, ".txt"))
                CopyReplacing(file.path, target + "/" + file.name);
        if (s.m_bDataFile == 1 && !sources.settingsFile.empty())
            CopyReplacing(sources.settingsFile, target + "/SysData.dat");
    }
    return true;
}
