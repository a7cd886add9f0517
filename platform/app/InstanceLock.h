#pragma once
#include <string>

// Marks the one running instance of a program: an exclusive flock on a lock file named after the
// product title. The kernel drops the lock when the process ends, however it ends.
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock for `title`. False when another process holds it (or the file cannot be made).
    bool Acquire(const std::string& title);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

    // The lock file: $XDG_RUNTIME_DIR/<title>.lock, else /tmp/<title>-<uid>.lock.
    static std::string PathFor(const std::string& title);

private:
    int m_fd = -1;
};
