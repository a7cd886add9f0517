#include "platform/app/FolderWritable.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

bool CanWriteFolder(const std::string& folder, std::string* reason, int* error) {
    std::string probe = (folder.empty() ? std::string(".") : folder);
    if (probe.back() != '/') probe += '/';
    probe += ".write-check.XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        const int err = errno;
        if (reason) *reason = std::strerror(err);
        if (error) *error = err;
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

bool IsWriteRefused(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

std::string FolderOfFile(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}
