#include "platform/app/TempFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/app/NewFile.h"

namespace {
constexpr const char* kTempSuffix = ".tmp";

// `path`'s folder with its closing slash ("" for a bare name), and its last component.
std::pair<std::string, std::string> FolderAndName(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    return {path.substr(0, nameAt), path.substr(nameAt)};
}

std::string TempNameFor(const std::string& target) {
    const auto [folder, name] = FolderAndName(target);
    return folder + "." + name + kTempSuffix;
}

// Made exclusively and locked: a process removing leftovers may take the new file between the two,
// in which case it is gone (no links left) and another is made.
int CreateLocked(std::string& path, mode_t mode) {
    const std::string first = path;
    for (int attempt = 0; attempt < 16; ++attempt) {
        path = first;
        const int fd = CreateFreeFile(path, O_WRONLY, mode);
        if (fd < 0) return -1;
        // A file system without locks keeps the file unlocked, as a removal there cannot lock it either.
        const int refused = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
        struct stat st {};
        if (refused != EWOULDBLOCK && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}
}  // namespace

TempFile::TempFile(std::string target, mode_t mode) : m_target(std::move(target)) {
    std::string path = TempNameFor(m_target);
    m_fd = CreateLocked(path, mode & 07777);
    if (m_fd < 0) {
        m_error = errno;
        return;
    }
    m_path = path;
    if (::fchmod(m_fd, mode & 07777) != 0) Fail();
}

TempFile::~TempFile() {
    // Removed while still locked, so no one else's removal can meet it half gone.
    if (!m_path.empty()) ::unlink(m_path.c_str());
    if (m_fd >= 0) ::close(m_fd);
}

bool TempFile::Fail() {
    m_error = errno;
    if (!m_path.empty()) ::unlink(m_path.c_str());
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    return false;
}

bool TempFile::Write(const void* data, size_t size) {
    if (m_fd < 0) {
        errno = m_error ? m_error : EBADF;
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(m_fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return Fail();
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool TempFile::Place(Placing how, bool sync) {
    if (m_fd < 0) {
        errno = m_error ? m_error : EBADF;
        return false;
    }
    if (sync && ::fsync(m_fd) != 0) return Fail();
    // The close reports a failed write back (a network disk's); the lock stays with a second
    // descriptor until the file has its name, so no removal of leftovers meets it unlocked.
    const int held = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (held < 0) return Fail();
    const int fd = m_fd;
    m_fd = held;
    if (::close(fd) != 0) return Fail();
    bool placed = false;
    switch (how) {
        case Placing::Replace:
            placed = ::rename(m_path.c_str(), m_target.c_str()) == 0;
            break;
        case Placing::NoReplace:
            placed = RenameNoReplace(m_path, m_target);
            break;
        case Placing::FreeName:
            placed = RenameToFreeName(m_path, m_target);
            break;
    }
    if (!placed) return Fail();
    m_path.clear();
    ::close(m_fd);
    m_fd = -1;
    return true;
}

bool TempFile::IsTempName(const std::string& name) {
    const std::string suffix = kTempSuffix;
    return name.size() > suffix.size() + 1 && name[0] == '.' &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string TempFile::TargetNameOf(const std::string& name) {
    if (!IsTempName(name)) return "";
    std::string middle = name.substr(1, name.size() - 1 - std::strlen(kTempSuffix));
    // The "-N" CreateFreeFile adds when ".NAME.tmp" is taken.
    const size_t dash = middle.rfind('-');
    if (dash != std::string::npos && dash > 0 && dash + 1 < middle.size() &&
        std::all_of(middle.begin() + static_cast<std::ptrdiff_t>(dash) + 1, middle.end(),
                    [](unsigned char c) { return std::isdigit(c) != 0; }))
        middle.resize(dash);
    return middle;
}

bool TempFile::RemoveUnlessWritten(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat held {};
    struct stat named {};
    // Under the lock, the name can leave this file only through someone else holding the lock:
    // a writer placing it, or another removal. So the name checked here is still its name.
    const bool removed = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
                         ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
                         named.st_dev == held.st_dev && named.st_ino == held.st_ino &&
                         ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

void TempFile::RemoveLeftovers(const std::string& target) {
    const auto [folder, name] = FolderAndName(target);
    const std::string head = "." + name;
    // The names TempNameFor and CreateFreeFile give, ".NAME.tmp", ".NAME-1.tmp", ..., and the
    // unhidden "NAME.tmp" of older builds.
    auto isLeftover = [&](const std::string& entry) {
        if (entry == name + kTempSuffix) return true;
        if (!IsTempName(entry) || entry.compare(0, head.size(), head) != 0) return false;
        const std::string middle =
            entry.substr(head.size(), entry.size() - head.size() - std::strlen(kTempSuffix));
        return middle.empty() || (middle.size() > 1 && middle[0] == '-' &&
                                  std::all_of(middle.begin() + 1, middle.end(),
                                              [](unsigned char c) { return std::isdigit(c) != 0; }));
    };
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    std::vector<std::string> found;
    while (const dirent* e = ::readdir(dir))
        if (isLeftover(e->d_name)) found.emplace_back(e->d_name);
    ::closedir(dir);
    for (const std::string& entry : found) RemoveUnlessWritten(folder + entry);
}
