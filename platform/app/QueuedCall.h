#pragma once
#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>

// A call that any thread posts to run on the thread owning this object (the UI thread), once per
// post, through Qt's event queue. What the poster wrote before Post() is seen by the call.
//
// The queue orders the post before the call, but its locks sit inside Qt, where ThreadSanitizer
// does not look. So the post releases and the call acquires a counter of ours, and the post names
// the call instead of queueing a functor: no memory of ours changes hands between the two, and
// the ordering the queue gives is the one the tool sees.
class QueuedCall : public QObject {
    Q_OBJECT
public:
    // `call` runs on the owner thread; it is not run once this object is gone.
    explicit QueuedCall(std::function<void()> call, QObject* parent = nullptr);
    QueuedCall(const QueuedCall&) = delete;
    QueuedCall& operator=(const QueuedCall&) = delete;

    // Any thread.
    void Post();

private:
    Q_INVOKABLE void Run();

    std::function<void()> m_call;
    std::atomic<uint64_t> m_posts{0};
};
