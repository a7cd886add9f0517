/*
 * Wraps each message in a call for the posted-call queue, which runs it on the owner thread. A
 * sender on another thread waits on a small shared record that the call fills in. The closed flag
 * is tested when a message is queued and again when it runs, so closing also drops what is already
 * waiting.
 */
#include "platform/app/MessageQueue.h"

#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>

// Shared between a waiting sender and the queued call, which may outlive the wait.
struct MessageQueue::Pending {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int64_t result = kClosedResult;
};

MessageQueue::MessageQueue(Dispatch dispatch, QObject* parent)
    : QObject(parent), m_dispatch(std::move(dispatch)) {}

void MessageQueue::PostMessage(uint32_t message, uint64_t wParam, int64_t lParam) {
    if (m_closed) return;
    m_calls.Post([this, message, wParam, lParam] {
        if (!m_closed) m_dispatch(message, wParam, lParam);
    });
}

int64_t MessageQueue::SendMessage(uint32_t message, uint64_t wParam, int64_t lParam) {
    if (m_closed) return kClosedResult;
    // Queuing here would block the very thread that has to run the call.
    if (QThread::currentThread() == thread()) return m_dispatch(message, wParam, lParam);

    auto pending = std::make_shared<Pending>();
    m_calls.Post([this, pending, message, wParam, lParam] {
        int64_t result = m_closed ? kClosedResult : m_dispatch(message, wParam, lParam);
        {
            std::lock_guard lock(pending->mutex);
            pending->result = result;
            pending->finished = true;
        }
        pending->done.notify_all();
    });

    // Wait for the result, or for the queue to close (checked every 50 ms).
    std::unique_lock lock(pending->mutex);
    while (!pending->finished && !m_closed) {
        pending->done.wait_for(lock, std::chrono::milliseconds(50));
    }
    return pending->finished ? pending->result : kClosedResult;
}

// Sets the flag without a notify, so a waiting sender notices at its next timeout.
void MessageQueue::Close() {
    m_closed = true;
}
