/*
 * Lists a folder's regular files with their write times and turns a write time into an age in
 * days; the listing is complete and the directory closed before the caller gets it, so deleting
 * the files cannot disturb the scan.
 */
#include "engine/housekeeping/FolderFiles.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>

namespace {
bool EndsWithNoCase(const std::string& name, const std::string& ending) {
    if (name.size() < ending.size()) return false;
    // The size test above keeps this unsigned subtraction from wrapping; an empty ending gives off
    // = size, the loop does not run and every name matches.
    const size_t off = name.size() - ending.size();
    for (size_t i = 0; i < ending.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[off + i])) !=
            std::tolower(static_cast<unsigned char>(ending[i])))
            return false;
    return true;
}
}  // namespace

std::vector<FolderFile> ListFolderFiles(const std::string& folder, const std::string& extension) {
    std::vector<FolderFile> files;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return files;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.' || !EndsWithNoCase(name, extension)) continue;
        FolderFile file;
        file.path = folder + "/" + name;
        struct stat st {};
        // stat follows symbolic links, so a link to a regular file is listed with its target's
        // write time; a file that vanished since readdir is skipped.
        if (::stat(file.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        file.name = name;
        file.writeTime = static_cast<int64_t>(st.st_mtime);
        files.push_back(std::move(file));
    }
    ::closedir(dir);
    return files;
}

int64_t AgeInDays(int64_t writeTime, int64_t now) {
    return (now - writeTime) / 86400;
}
