#pragma once
// While it lives, the process can open no descriptor: the soft limit is lowered to the lowest free
// number, so the next pipe, file or socket fails with EMFILE. The limit comes back when it goes. The
// limit is the whole process's: use it in a death test's child, where no other test's threads run.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

class NoDescriptorsLeft {
public:
    NoDescriptorsLeft() {
        ::getrlimit(RLIMIT_NOFILE, &m_old);
        const int lowestFree = ::fcntl(0, F_DUPFD, 0);
        ::close(lowestFree);
        rlimit none = m_old;
        none.rlim_cur = static_cast<rlim_t>(lowestFree);
        ::setrlimit(RLIMIT_NOFILE, &none);
    }
    ~NoDescriptorsLeft() { ::setrlimit(RLIMIT_NOFILE, &m_old); }
    NoDescriptorsLeft(const NoDescriptorsLeft&) = delete;
    NoDescriptorsLeft& operator=(const NoDescriptorsLeft&) = delete;

private:
    rlimit m_old{};
};
