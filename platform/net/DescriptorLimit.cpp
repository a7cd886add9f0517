/*
 * Lifts the soft descriptor limit to the smaller of the hard limit and the ceiling.
 */
#include "platform/net/DescriptorLimit.h"

#include <sys/resource.h>

#include <algorithm>

long RaiseDescriptorLimit(long ceiling) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
    const rlim_t wanted = std::min<rlim_t>(limit.rlim_max, static_cast<rlim_t>(ceiling));
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur = wanted;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    // After a refused raise this still holds the old limit, so the caller gets the one in force.
    return limit.rlim_cur == RLIM_INFINITY ? ceiling : static_cast<long>(limit.rlim_cur);
}
