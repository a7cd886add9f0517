#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The web server's log lines on their way from its threads to the one thread that writes the log.
// A line that finds the queue empty wakes that thread once for the whole batch, so a serving thread
// never waits for it; Drain hands the batch over in the order the lines came.
class WebLogQueue {
public:
    struct Host {
        std::function<void()> wake;                   // on the putting thread; must not block
        std::function<void(std::string line)> write;  // on the draining thread
    };

    explicit WebLogQueue(Host host) : m_host(std::move(host)) {}
    WebLogQueue(const WebLogQueue&) = delete;
    WebLogQueue& operator=(const WebLogQueue&) = delete;

    // Any thread.
    void Put(const std::string& line);
    // The draining thread: writes every line waiting.
    void Drain();

private:
    Host m_host;
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};
