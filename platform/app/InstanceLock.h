#pragma once
#include <string>

// Marks the one running instance of a program: an exclusive flock on a lock file named after the
// product title, or on a folder the instance works in. The kernel drops the lock when the process
// ends, however it ends.
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock for `title`. False when another process holds it (Error() is then "") or the
    // lock file cannot be used (Error() tells why: a folder in its place, a link, another user's
    // file, no permission). A symbolic link is never followed.
    bool Acquire(const std::string& title);
    // Takes the lock on `folder` itself, so two processes that share the folder but not a runtime
    // folder still meet, and a folder that cannot be written is locked all the same. False when
    // another process holds it (Error() is then "") or the folder cannot be opened (Error() says why).
    bool AcquireFolder(const std::string& folder);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }
    const std::string& Error() const { return m_error; }

    // The lock file: $XDG_RUNTIME_DIR/<title>.lock, else <home>/.cache/<title>.lock, a folder of
    // the user's own (no shared folder where another user could plant the name first).
    static std::string PathFor(const std::string& title);

private:
    bool Lock(int fd, const std::string& path);
    int m_fd = -1;
    std::string m_error;
};
