#include "engine/housekeeping/BackupJob.h"

#include <fcntl.h>
#include <stdio.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/HelperFunc.h"
#include "engine/housekeeping/FolderFiles.h"
#include "platform/app/TempFile.h"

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

// Whether a regular file of `size` bytes is at `path`: a copy made whole by an earlier run.
bool WholeCopyAt(const std::string& path, off_t size) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == size;
}

// "YYYY-MM-DD": a folder of the backup's own inside the destination.
bool IsDateFolderName(const std::string& name) {
    if (name.size() != 10) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (i == 4 || i == 7 ? name[i] != '-' : !std::isdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// Whether `name` is one the backup gives a copy: the settings file, a log, video or snapshot.
bool IsBackupName(const std::string& name) {
    auto endsWith = [&name](const char* ext) {
        const size_t n = std::strlen(ext);
        return name.size() > n && ::strcasecmp(name.c_str() + name.size() - n, ext) == 0;
    };
    return name == "SysData.dat" || endsWith(".txt") || endsWith(".avi") || endsWith(".jpg");
}

// The temporary files of its own copies that a run cut by the end of the process left in the
// backup's folders; files of other names, and those a process still writes, stay.
void RemoveLeftovers(const std::string& dest) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator folder(dest, ec), end; !ec && folder != end; folder.increment(ec)) {
        if (!IsDateFolderName(folder->path().filename().string()) || !folder->is_directory(ec)) continue;
        std::error_code inner;
        for (fs::directory_iterator file(folder->path(), inner); !inner && file != end; file.increment(inner))
            if (IsBackupName(TempFile::TargetNameOf(file->path().filename().string())))
                TempFile::RemoveUnlessWritten(file->path().string());
    }
}

class Copier {
public:
    explicit Copier(const BackupJob::Options& options) : m_options(options) {}

    bool Stopped() const { return m_options.stop.stop_requested(); }

    // A file the recorder still writes into or finishes: left for a later run.
    bool Held(const std::string& path) const { return m_options.held && m_options.held(path); }

    // Copies `from` to `to` under a temporary name that takes the real one only once the copy is
    // whole. With `replace` (logs, settings) every time; without (pictures, videos) only when `to`
    // is not a copy of the source's size already, and only a source left unchanged while copied.
    bool Copy(const std::string& from, const std::string& to, bool replace) const {
        if (Stopped()) return false;
        const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) return false;
        const bool copied = CopyOpen(in, to, !replace);
        ::close(in);
        return copied;
    }

    // Moves, across file systems by copying, then removing. A copy of the source's size already
    // there is kept, and so is the source.
    bool Move(const std::string& from, const std::string& to) const {
        if (Stopped()) return false;
        struct stat st {};
        if (::stat(from.c_str(), &st) != 0 || WholeCopyAt(to, st.st_size)) return false;
        if (::rename(from.c_str(), to.c_str()) == 0) return true;
        if (errno != EXDEV) return false;
        return Copy(from, to, false) && ::unlink(from.c_str()) == 0;
    }

private:
    bool CopyOpen(int in, const std::string& to, bool unchanged) const {
        struct stat before {};
        if (::fstat(in, &before) != 0 || (unchanged && WholeCopyAt(to, before.st_size))) return false;
        // With the source's mode from the start: the settings file holds passwords.
        TempFile temp(to, before.st_mode);
        if (!temp.Created()) return false;
        // Through the descriptor that made it: its name may be another file by now.
        std::unique_ptr<WritableFile> out = WritableFileOn(temp.Fd());
        if (m_options.wrap) out = m_options.wrap(temp.Path(), std::move(out));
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
        ok = ok && (!unchanged || (::fstat(in, &after) == 0 && SameContent(before, after)));
        return ok && temp.Place(Placing::Replace, true);
    }

    const BackupJob::Options& m_options;
};

void BackUpFolder(const Copier& copier, const std::string& folder, const std::string& extension, bool move,
                  const std::string& target) {
    for (const FolderFile& file : ListFolderFiles(folder, extension)) {
        if (copier.Stopped()) return;
        if (copier.Held(file.path)) continue;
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
    if (dest.empty() || dest[0] != '/') {
        if (options.log) options.log("Backup failed: the destination folder is not set.");
        return false;
    }
    if (!IsFolder(dest)) {
        // New text: a folder set but not there, as an unplugged disk.
        if (options.log) options.log("Backup failed: the destination folder " + dest + " is missing.");
        return false;
    }
    std::tm local{};
    if (!CHelperFunc::LocalTime(now, local)) return false;
    const std::string target = (dest.back() == '/' ? dest : dest + "/") + CHelperFunc::FormatDate(local);
    ::mkdir(target.c_str(), 0755);
    if (!IsFolder(target)) return false;

    // The settings and the logs first: small, and what a short run must not miss.
    const Copier copier(options);
    if (s.m_bMoveSnapshots == 0) {
        if (s.m_bDataFile == 1 && !sources.settingsFile.empty())
            copier.Copy(sources.settingsFile, target + "/SysData.dat", true);
        if (s.m_bLogs == 1)
            for (const FolderFile& file : ListFolderFiles(sources.logFolder, ".txt"))
                copier.Copy(file.path, target + "/" + file.name, true);
    }
    RemoveLeftovers(dest);
    if (s.m_bVideos == 1) BackUpFolder(copier, sources.videoFolder, ".avi", s.m_bMoveVideos == 1, target);
    if (s.m_bSnapshots == 1)
        BackUpFolder(copier, sources.snapshotFolder, ".jpg", s.m_bMoveSnapshots == 1, target);
    return !copier.Stopped();
}
