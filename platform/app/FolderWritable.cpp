#include "platform/app/FolderWritable.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

bool CanWriteFolder(const std::string& folder, std::string* reason) {
    std::string probe = (folder.empty() ? std::string(".") : folder);
    if (probe.back() != '/') probe += '/';
    probe += ".write-check.XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        if (reason) *reason = std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}
