#include "platform/app/QueuedCall.h"

QueuedCall::QueuedCall(std::function<void()> call, QObject* parent)
    : QObject(parent), m_call(std::move(call)) {}

void QueuedCall::Post() {
    m_posts.fetch_add(1, std::memory_order_release);
    QMetaObject::invokeMethod(this, "Run", Qt::QueuedConnection);
}

void QueuedCall::Run() {
    // Reads the count of the latest post, whose release every earlier post's joins.
    static_cast<void>(m_posts.load(std::memory_order_acquire));
    m_call();
}
