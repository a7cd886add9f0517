#include "platform/app/NewFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

std::string FirstFreeFileName(const std::string& path, const NameTaken& taken) {
    for (int n = 0; n <= kMaxNumbered; ++n) {
        std::string name = NumberedFileName(path, n);
        struct stat st {};
        if (::lstat(name.c_str(), &st) == 0 || errno != ENOENT) continue;
        if (taken && taken(name)) continue;
        return name;
    }
    return {};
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
    for (int n = 0; n <= kMaxNumbered; ++n) {
        const std::string name = NumberedFileName(to, n);
        if (RenameNoReplace(from, name)) {
            to = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

int CreateFreeFile(std::string& path, int flags, mode_t mode) {
    for (int n = 0; n <= kMaxNumbered; ++n) {
        const std::string name = NumberedFileName(path, n);
        const int fd = ::open(name.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            path = name;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}
