#include "platform/app/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

InstanceLock::~InstanceLock() { Release(); }

std::string InstanceLock::PathFor(const std::string& title) {
    std::string safe;
    for (char c : title) safe += (c == '/' ? '_' : c);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return std::string(runtime) + "/" + safe + ".lock";
    return "/tmp/" + safe + "-" + std::to_string(getuid()) + ".lock";
}

bool InstanceLock::Acquire(const std::string& title) {
    Release();
    int fd = ::open(PathFor(title).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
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
