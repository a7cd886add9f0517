/*
 * Passes lines from many threads to one through a vector guarded by a mutex, and calls the host
 * only outside the lock.
 */
#include "netserver/http/WebLogQueue.h"

void WebLogQueue::Put(const std::string& line) {
    bool first;
    {
        std::lock_guard lock(m_mutex);
        first = m_lines.empty();
        m_lines.push_back(line);
    }
    if (first) m_host.wake();
}

void WebLogQueue::Drain() {
    std::vector<std::string> lines;
    {
        std::lock_guard lock(m_mutex);
        lines.swap(m_lines);
    }
    for (std::string& line : lines) m_host.write(std::move(line));
}
