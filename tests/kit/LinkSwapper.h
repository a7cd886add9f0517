#pragma once
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>

// Another process that, as fast as it can, puts a link to `victim` in place of each regular file
// that appears at `path`: what someone who may write the folder does to have a program write its
// bytes where the link points. It runs until the LinkSwapper goes.
class LinkSwapper {
public:
    LinkSwapper(const std::string& path, const std::string& victim) {
        void* shared = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                              MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED) return;
        m_swaps = new (shared) std::atomic<int>(0);
        const std::string staged = path + "-staged-link";
        m_pid = ::fork();
        if (m_pid == 0) {
            for (;;) {
                struct stat st {};
                if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                    ::symlink(victim.c_str(), staged.c_str()) == 0) {
                    if (::rename(staged.c_str(), path.c_str()) == 0)
                        m_swaps->fetch_add(1);
                    else
                        ::unlink(staged.c_str());
                }
            }
        }
    }
    ~LinkSwapper() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_swaps) ::munmap(m_swaps, sizeof(std::atomic<int>));
    }
    LinkSwapper(const LinkSwapper&) = delete;
    LinkSwapper& operator=(const LinkSwapper&) = delete;

    bool Running() const { return m_pid > 0; }
    // How many files it has replaced by a link so far.
    int Swaps() const { return m_swaps ? m_swaps->load() : 0; }

private:
    pid_t m_pid = -1;
    std::atomic<int>* m_swaps = nullptr;
};
