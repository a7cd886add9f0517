#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/media/Frame.h"

// A capture thread for a test: it reads `pictures` in turn, each into a frame of its own, runs
// `work` on it as a capture device does, then publishes it, until it goes out of scope.
class CapturingThread {
public:
    struct Captured {
        int index;  // into `pictures`
        Frame frame;
    };

    CapturingThread(const std::vector<Frame>& pictures, std::function<void(Frame&)> work)
        : m_thread([this, &pictures, work = std::move(work)] {
              for (size_t n = 0; !m_done; ++n) {
                  const size_t index = n % pictures.size();
                  auto next = std::make_shared<Captured>(Captured{static_cast<int>(index), pictures[index]});
                  work(next->frame);
                  std::lock_guard lock(m_mutex);
                  m_published = std::move(next);
              }
          }) {}
    ~CapturingThread() {
        m_done = true;
        m_thread.join();
    }
    CapturingThread(const CapturingThread&) = delete;
    CapturingThread& operator=(const CapturingThread&) = delete;

    // The picture published last; null before the first.
    std::shared_ptr<const Captured> Latest() {
        std::lock_guard lock(m_mutex);
        return m_published;
    }

private:
    std::mutex m_mutex;
    std::shared_ptr<const Captured> m_published;
    std::atomic<bool> m_done{false};
    std::thread m_thread;  // last: started once the rest is made
};
