#include "platform/app/DiskSpace.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <filesystem>

#include "platform/app/FolderWritable.h"

int64_t FreeDiskSpaceKB(const std::string& path) {
    struct statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0) return -1;
    // Both factors fit comfortably in 64 bits for any real disk.
    unsigned __int128 bytes = static_cast<unsigned __int128>(st.f_bfree) * st.f_frsize;
    unsigned __int128 kb = bytes / 1024;
    if (kb > static_cast<unsigned __int128>(INT64_MAX)) return INT64_MAX;
    return static_cast<int64_t>(kb);
}

FolderFault WhyNoFreeSpace(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    FolderFault fault;
    if (fs::is_directory(folder, ec)) {
        CanWriteFolder(folder, nullptr, &fault.error);
        return fault;
    }
    // Not made here: a folder that is gone from an unplugged disk must not come back on the disk
    // it was mounted over.
    fault.missing = true;
    if (fs::exists(folder, ec)) {
        fault.error = ENOTDIR;  // a file of its name
        return fault;
    }
    fs::path above = fs::path(folder).lexically_normal();
    for (above = above.parent_path(); !above.empty() && !fs::exists(above, ec); above = above.parent_path())
        if (above == above.root_path()) break;
    const std::string parent = above.empty() ? std::string(".") : above.string();
    if (!fs::is_directory(parent, ec)) {
        fault.error = ENOTDIR;
        return fault;
    }
    if (CanWriteFolder(parent, nullptr, &fault.error)) fault.error = ENOENT;
    return fault;
}
