#pragma once
#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

// Calls that any thread posts to run, in the order posted, on the thread owning this object (the UI
// thread), through Qt's event queue.
//
// Each call waits in a queue of ours under a lock, and the post names the method that runs the next
// one instead of handing Qt a functor: the call and what the poster wrote before posting it are
// ordered before the run by that lock. Qt's own queue orders them too, but its locks sit inside Qt,
// where ThreadSanitizer does not look, and a functor Qt carries would be made by the poster and read
// by the owner with nothing the tool sees between.
class PostedCalls : public QObject {
    Q_OBJECT
public:
    explicit PostedCalls(QObject* parent = nullptr);
    ~PostedCalls() override;  // calls still waiting are dropped, not run
    PostedCalls(const PostedCalls&) = delete;
    PostedCalls& operator=(const PostedCalls&) = delete;

    // Any thread.
    void Post(std::function<void()> call);
    // At once on the owner thread; else posted.
    void PostOrRun(std::function<void()> call);

private:
    Q_INVOKABLE void RunNext();

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_calls;
};
