/*
 * Lets one holder at a time own a title or a folder, by keeping an flock on an open descriptor.
 * Both ways of acquiring open their own descriptor and hand it to Lock, which keeps it or closes
 * it. The kernel drops the lock when the descriptor goes, so a crash leaves at most an unlocked
 * file, which doesn't stop the next start.
 */
#include "platform/app/InstanceLock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    const passwd* pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}
}  // namespace

InstanceLock::~InstanceLock() {
    Release();
}

std::string InstanceLock::PathFor(const std::string& title) {
    std::string safe;
    for (char c : title) safe += (c == '/' ? '_' : c);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return std::string(runtime) + "/" + safe + ".lock";
    return HomeFolder() + "/.cache/" + safe + ".lock";
}

bool InstanceLock::Acquire(const std::string& title) {
    // A lock held before is given up first, even if the new attempt then fails.
    Release();
    m_error.clear();
    const std::string path = PathFor(title);
    if (!std::getenv("XDG_RUNTIME_DIR") || !*std::getenv("XDG_RUNTIME_DIR"))
        ::mkdir(path.substr(0, path.rfind('/')).c_str(), 0700);  // ~/.cache may not exist yet
    // O_NOFOLLOW makes a symbolic link fail with ELOOP. O_CLOEXEC keeps a program started from
    // here from inheriting the descriptor and holding the lock after this process has ended.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0) {
        m_error = path + ": " + (errno == ELOOP ? "a symbolic link" : std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        m_error = path + ": " + (S_ISREG(st.st_mode) ? "owned by another user" : "not a regular file");
        ::close(fd);
        return false;
    }
    return Lock(fd, path);
}

bool InstanceLock::AcquireFolder(const std::string& folder) {
    Release();
    m_error.clear();
    // Read access is enough for a flock, and nothing is left behind in the folder.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        m_error = folder + ": " + std::strerror(errno);
        return false;
    }
    return Lock(fd, folder);
}

bool InstanceLock::Lock(int fd, const std::string& path) {
    // LOCK_NB returns at once instead of waiting for the other holder.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // When another holder has the lock, m_error stays empty; that tells "already taken" from a
        // real failure, as both return false.
        if (errno != EWOULDBLOCK) m_error = path + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void InstanceLock::Release() {
    if (m_fd >= 0) {
        ::close(m_fd);  // closing drops the flock
        m_fd = -1;
    }
}
