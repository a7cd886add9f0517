#pragma once
#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/app/PostedCalls.h"

// A window's private messages, in place of PostMessage / SendMessage: every message is handled by
// one dispatch function on the thread that owns this object (the UI thread).
//
// PostMessage queues from any thread. SendMessage runs the handler at once when called on the
// owner thread, else queues it and blocks the caller until the owner ran it and returns its
// result. Once Close() was called (the exit sequence), queued messages are dropped and any
// waiting or later SendMessage from another thread returns kClosedResult instead of blocking,
// so a worker can never deadlock against a UI thread that is joining it.
class MessageQueue : public QObject {
    Q_OBJECT
public:
    using Dispatch = std::function<int64_t(uint32_t message, uint64_t wParam, int64_t lParam)>;
    static constexpr int64_t kClosedResult = -1;

    explicit MessageQueue(Dispatch dispatch, QObject* parent = nullptr);

    void PostMessage(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0);
    int64_t SendMessage(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0);

    // Stops delivering; wakes every thread waiting in SendMessage. Owner thread.
    void Close();
    bool IsClosed() const { return m_closed.load(); }

private:
    struct Pending;
    Dispatch m_dispatch;
    std::atomic<bool> m_closed{false};
    PostedCalls m_calls{this};
};
