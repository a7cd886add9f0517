#include "platform/app/DiskSpace.h"

#include <sys/statvfs.h>

int64_t FreeDiskSpaceKB(const std::string& path) {
    struct statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0) return -1;
    // Both factors fit comfortably in 64 bits for any real disk.
    unsigned __int128 bytes = static_cast<unsigned __int128>(st.f_bfree) * st.f_frsize;
    unsigned __int128 kb = bytes / 1024;
    if (kb > static_cast<unsigned __int128>(INT64_MAX)) return INT64_MAX;
    return static_cast<int64_t>(kb);
}
