/*
 * Pairs each queued call with one Qt event; each event takes the oldest call and runs it.
 */
#include "platform/app/PostedCalls.h"

#include <QThread>
#include <utility>

PostedCalls::PostedCalls(QObject* parent) : QObject(parent) {}

PostedCalls::~PostedCalls() {
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

void PostedCalls::Post(std::function<void()> call) {
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    // Sent after the push, so the event finds its call waiting.
    QMetaObject::invokeMethod(this, "RunNext", Qt::QueuedConnection);
}

void PostedCalls::PostOrRun(std::function<void()> call) {
    if (QThread::currentThread() == thread())
        call();
    else
        Post(std::move(call));
}

void PostedCalls::RunNext() {
    std::function<void()> call;
    {
        std::lock_guard lock(m_mutex);
        if (m_calls.empty()) return;
        call = std::move(m_calls.front());
        m_calls.pop_front();
    }
    // Run outside the lock, so the call may itself post more.
    call();
}
