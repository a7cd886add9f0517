// The soft descriptor limit is raised toward the hard one at start, never past the ceiling and
// never lowered.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "platform/net/DescriptorLimit.h"

namespace {
// The soft limit after RaiseDescriptorLimit(ceiling), in a child given `soft` and `hard` (a
// lowered hard limit cannot be raised again), and what the call returned; -1 when it failed.
std::pair<long, long> RaisedInAChild(rlim_t soft, rlim_t hard, long ceiling) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {-1, -1};
    const pid_t child = ::fork();
    if (child == 0) {
        rlimit limit{soft, hard};
        long result[2] = {-1, -1};
        if (::setrlimit(RLIMIT_NOFILE, &limit) == 0) {
            result[1] = RaiseDescriptorLimit(ceiling);
            if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) result[0] = static_cast<long>(limit.rlim_cur);
        }
        (void)!::write(pipeFds[1], result, sizeof result);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    long result[2] = {-1, -1};
    if (::read(pipeFds[0], result, sizeof result) != static_cast<ssize_t>(sizeof result)) result[0] = -1;
    ::close(pipeFds[0]);
    ::waitpid(child, nullptr, 0);
    return {result[0], result[1]};
}

TEST(DescriptorLimit, IsRaisedTowardTheHardLimitUpToTheCeilingAndNeverLowered) {
    rlimit now{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
    const rlim_t hard = std::min<rlim_t>(now.rlim_max, 4096);
    ASSERT_GE(hard, 1024u) << "the machine's hard limit is too low for this test";
    struct Case {
        const char* name;
        rlim_t soft, hard;
        long ceiling;
        long expected;
    } cases[] = {
        {"a desktop's soft limit rises to the hard one", 256, hard, 100000, long(hard)},
        {"no further than the ceiling", 256, hard, 1000, 1000},
        {"a soft limit above the ceiling stays", 2000, hard, 1000, 2000},
        {"soft already at the hard limit", hard, hard, 100000, long(hard)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [soft, returned] = RaisedInAChild(c.soft, c.hard, c.ceiling);
        EXPECT_EQ(soft, c.expected);
        EXPECT_EQ(returned, c.expected);
    }
}
}  // namespace
