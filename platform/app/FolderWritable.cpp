/*
 * Tests a folder by trying it, and sorts out error numbers and paths for callers.
 */
#include "platform/app/FolderWritable.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/app/TempFile.h"

// An empty folder means the current one; without that, the probe would land at the root.
bool CanWriteFolder(const std::string& folder, std::string* reason, int* error) {
    // A file made and dropped again: the TempFile removes what it never placed.
    const TempFile probe((folder.empty() ? std::string(".") : folder) + "/write-check", 0600);
    if (probe.Created()) return true;
    if (reason) *reason = std::strerror(probe.Error());
    if (error) *error = probe.Error();
    return false;
}

bool IsWriteRefused(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// "/a/b.txt" gives "/a", and "/b.txt" gives "/".
std::string FolderOfFile(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}
