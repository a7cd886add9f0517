#include "platform/app/NewFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

namespace {
// Past this many files of one second something else is wrong; the caller reports a failure.
constexpr int kMaxNumbered = 1000;
}  // namespace

std::string NumberedFileName(const std::string& path, int n) {
    if (n <= 0) return path;
    const size_t slash = path.rfind('/');
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameAt) dot = path.size();
    return path.substr(0, dot) + "-" + std::to_string(n) + path.substr(dot);
}

// The one walk over a name's free variants: `take` is tried on `path`, NAME-1, NAME-2, ... until
// it succeeds (true) or fails for another reason than a name already taken (false, errno kept).
bool TakeFirstFree(const std::string& path, const std::function<bool(const std::string& name)>& take) {
    for (int n = 0; n <= kMaxNumbered; ++n) {
        if (take(NumberedFileName(path, n))) return true;
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

std::string FirstFreeFileName(const std::string& path, const NameTaken& taken) {
    std::string free;
    TakeFirstFree(path, [&](const std::string& name) {
        struct stat st {};
        if (::lstat(name.c_str(), &st) == 0 || errno != ENOENT || (taken && taken(name))) {
            errno = EEXIST;
            return false;
        }
        free = name;
        return true;
    });
    return free;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a hard link fails on an existing name just the same.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

bool RenameToFreeName(const std::string& from, std::string& to) {
    const std::string wanted = to;
    return TakeFirstFree(wanted, [&](const std::string& name) {
        if (!RenameNoReplace(from, name)) return false;
        to = name;
        return true;
    });
}

int CreateFreeFile(std::string& path, int flags, mode_t mode) {
    int fd = -1;
    const std::string wanted = path;
    TakeFirstFree(wanted, [&](const std::string& name) {
        fd = ::open(name.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) return false;
        path = name;
        return true;
    });
    return fd;
}
