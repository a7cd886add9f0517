/*
 * Deletes old recordings, snapshots and logs by age, and one oldest recording or snapshot when its
 * disk is short. Candidates gathers the regular, non-hidden files first and the delete functions
 * pick from that finished list, so nothing is removed while the folder is being read. A folder
 * that cannot be opened yields an empty list and thus no deletion.
 */
#include "viewer/OldFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/app/Clock.h"
#include "platform/app/DiskSpace.h"
#include "viewer/GeneralData.h"

namespace kelview {
namespace {
namespace fs = std::filesystem;

struct Candidate {
    fs::path path;
    int64_t written;
};

// Only the file's side is lowered, so extension must come in lower case with its dot: ".avi"
// matches CLIP.AVI, ".AVI" matches nothing.
bool HasExtension(const fs::path& p, const std::string& extension) {
    if (extension.empty()) return true;
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == extension;
}

std::vector<Candidate> Candidates(const std::string& folder, const std::string& extension) {
    std::vector<Candidate> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        struct stat st {};
        if (name.empty() || name[0] == '.' || !HasExtension(entry.path(), extension)) continue;
        if (::stat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        found.push_back({entry.path(), static_cast<int64_t>(st.st_mtime)});
    }
    return found;
}

// An unknown free space (negative) counts as enough, so nothing is deleted on a guess.
bool ShortOfSpace(const std::string& folder, int limitMB) {
    const int64_t freeKB = FreeDiskSpaceKB(folder);
    return freeKB >= 0 && freeKB < int64_t{limitMB} * 1024;
}
}  // namespace

int DeleteOldFiles(const std::string& folder, const std::string& extension, int days, int64_t now) {
    if (days <= 0) return 0;  // a typed 0 turns the rule off; it must not empty the folder
    int deleted = 0;
    for (const Candidate& c : Candidates(folder, extension)) {
        std::error_code ec;
        // Whole days only: with days 7 an age of 604799 s gives 6 and stays, 604800 s gives 7 and
        // goes.
        if ((now - c.written) / 86400 >= days && fs::remove(c.path, ec)) ++deleted;
    }
    return deleted;
}

bool DeleteOldestFile(const std::string& folder, const std::string& extension, int64_t now) {
    std::optional<Candidate> oldest;
    for (const Candidate& c : Candidates(folder, extension))
        if (c.written < now && (!oldest || c.written < oldest->written)) oldest = c;
    std::error_code ec;
    return oldest && fs::remove(oldest->path, ec);
}

// The age rules for a folder run before its space check, which therefore sees what they freed;
// each space rule then removes at most one file.
void DeleteFilesAtStart(const CGeneralData& g, const std::string& logFolder) {
    const int64_t now = NowSeconds();
    if (g.m_bDeleteOldVideos) DeleteOldFiles(g.m_strVideoFolder, ".avi", g.m_nVideoMaxAgeDays, now);
    if (g.m_bDeleteOldSnapshots) DeleteOldFiles(g.m_strSnapshotFolder, ".jpg", g.m_nSnapshotMaxAgeDays, now);
    if (g.m_bDeleteOldestVideos && ShortOfSpace(g.m_strVideoFolder, g.m_nVideoMinFreeMB))
        DeleteOldestFile(g.m_strVideoFolder, ".avi", now);
    if (g.m_bDeleteOldestSnapshots && ShortOfSpace(g.m_strSnapshotFolder, g.m_nSnapshotMinFreeMB))
        DeleteOldestFile(g.m_strSnapshotFolder, ".jpg", now);
    if (g.m_bDeleteOldLogs) DeleteOldFiles(logFolder, "", g.m_nLogMaxAgeDays, now);
}

}  // namespace kelview
