/*
 * Derives program paths by appending names directly to ProgramDir(), which therefore has to end in
 * '/', and adds small folder and byte-copy helpers.
 */
#include "core/AppPath.h"

#include <sys/stat.h>

#include "platform/app/ProgramDir.h"

void GetAppPath(int mode, std::string& path) {
    switch (mode) {
        case 0:
            path = ProgramDir();
            break;
        case 1:
            path = ProgramDir() + "webserver";
            break;
        case 2:
            path = ProgramDir() + "SysData.dat";
            break;
        default:
            break;
    }
}

std::string GetAppPath(int mode) {
    // Starts empty, so an unknown mode returns an empty string.
    std::string path;
    GetAppPath(mode, path);
    return path;
}

void CopyBytes(void* dest, const void* src, long long count) {
    auto* d = static_cast<unsigned char*>(dest);
    const auto* s = static_cast<const unsigned char*>(src);
    for (long long i = 0; i < count; ++i) d[i] = s[i];
}

std::string ProgramFolderNoSlash() {
    std::string dir = ProgramDir();
    if (!dir.empty() && dir.back() == '/') dir.pop_back();
    return dir;
}

void MakeFolder(const std::string& path) {
    // Makes only the last folder of the path; its parents must already exist.
    if (!path.empty()) ::mkdir(path.c_str(), 0755);
}
