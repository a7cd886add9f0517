#include "engine/housekeeping/BackupJob.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "core/HelperFunc.h"
#include "engine/housekeeping/FolderFiles.h"

namespace {
// The blocks a file is copied in: small enough that a stop is heard within a large file.
constexpr size_t kCopyBlock = 1 << 20;

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SameContent(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

bool Before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Creates or empties `to` with the mode `mode` exactly, before a byte of the copy is written: the
// settings file holds passwords, and a backup must not show them to everyone.
bool PrepareTarget(const std::string& to, mode_t mode) {
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode & 07777);
    if (fd < 0) return false;
    const bool ok = ::fchmod(fd, mode & 07777) == 0;  // the umask and an older copy's mode do not count
    return ::close(fd) == 0 && ok;
}

class Copier {
public:
    explicit Copier(const BackupJob::Options& options) : m_options(options) {
        // The kernel stamps writes from its coarse clock, which may lag the fine one by a tick: a
        // file written just after this moment must not look older than it.
        ::clock_gettime(CLOCK_REALTIME_COARSE, &m_began);
    }

    bool Stopped() const { return m_options.stop.stop_requested(); }

    // Written since the run began (a last write later than now is a clock set back, not a writer).
    bool WrittenSinceStart(const struct stat& st) const {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return !Before(st.st_mtim, m_began) && !Before(now, st.st_mtim);
    }

    bool Skipped(const std::string& path) const {
        if (m_options.held && m_options.held(path)) return true;
        struct stat st {};
        return ::stat(path.c_str(), &st) != 0 || WrittenSinceStart(st);
    }

    // Copies `from` to `to` block by block; a copy that fails or is stopped is removed. With
    // `replace` (logs, settings) an existing `to` is replaced; without it (pictures, videos) it is
    // kept, and a source written since the run began or while copied is not taken.
    bool Copy(const std::string& from, const std::string& to, bool replace) const {
        if (Stopped()) return false;
        struct stat existing {};
        if (!replace && ::lstat(to.c_str(), &existing) == 0) return false;
        const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) return false;
        const bool copied = CopyOpen(in, to, !replace);
        ::close(in);
        if (!copied) ::unlink(to.c_str());
        return copied;
    }

    // Moves without replacing an existing file; across file systems by copying, then removing.
    bool Move(const std::string& from, const std::string& to) const {
        if (Stopped()) return false;
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS) return false;
        return Copy(from, to, false) && ::unlink(from.c_str()) == 0;
    }

private:
    bool CopyOpen(int in, const std::string& to, bool unchanged) const {
        struct stat before {};
        if (::fstat(in, &before) != 0 || (unchanged && WrittenSinceStart(before))) return false;
        if (!PrepareTarget(to, before.st_mode)) return false;
        std::unique_ptr<WritableFile> out = m_options.opener(to, nullptr);
        if (!out) return false;
        std::vector<char> block(kCopyBlock);
        uint64_t offset = 0;
        bool ok = true;
        for (;;) {
            const ssize_t n = ::pread(in, block.data(), block.size(), static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            if (!out->WriteAt(offset, {{block.data(), static_cast<size_t>(n)}})) {
                ok = false;
                break;
            }
            offset += static_cast<uint64_t>(n);
            if (Stopped()) {
                ok = false;
                break;
            }
        }
        ok = out->Close() && ok;
        struct stat after {};
        return ok && (!unchanged || (::fstat(in, &after) == 0 && SameContent(before, after)));
    }

    const BackupJob::Options& m_options;
    timespec m_began{};
};

void BackUpFolder(const Copier& copier, const std::string& folder, const std::string& extension, bool move,
                  const std::string& target) {
    for (const FolderFile& file : ListFolderFiles(folder, extension)) {
        if (copier.Stopped()) return;
        if (copier.Skipped(file.path)) continue;
        const std::string to = target + "/" + file.name;
        if (move)
            copier.Move(file.path, to);
        else
            copier.Copy(file.path, to, false);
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

bool BackupJob::Run(const CBackupSetData& s, const Sources& sources, int64_t now, const Options& options) {
    const std::string& dest = s.m_strDestFolder;
    if (dest.empty() || dest[0] != '/' || !IsFolder(dest)) {
        if (options.log) options.log("Backup failed: the destination folder is not set.");
        return false;
    }
    std::tm local{};
    if (!CHelperFunc::LocalTime(now, local)) return false;
    const std::string target = (dest.back() == '/' ? dest : dest + "/") + CHelperFunc::FormatDate(local);
    ::mkdir(target.c_str(), 0755);
    if (!IsFolder(target)) return false;

    const Copier copier(options);
    if (s.m_bSnapshots == 1)
        BackUpFolder(copier, sources.snapshotFolder, ".jpg", s.m_bMoveSnapshots == 1, target);
    if (s.m_bVideos == 1) BackUpFolder(copier, sources.videoFolder, ".avi", s.m_bMoveVideos == 1, target);
    if (s.m_bMoveSnapshots == 0) {
        if (s.m_bLogs == 1)
            for (const FolderFile& file : ListFolderFiles(sources.logFolder, ".txt"))
                copier.Copy(file.path, target + "/" + file.name, true);
        if (s.m_bDataFile == 1 && !sources.settingsFile.empty())
            copier.Copy(sources.settingsFile, target + "/SysData.dat", true);
    }
    return !copier.Stopped();
}
