#pragma once
// Tests wait for what they expect to happen, never for a fixed time: a busy machine may take many
// times longer than ours, and a quiet one should not be kept waiting.
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <chrono>
#include <thread>

#include "platform/app/Clock.h"

// Polls `done` until it holds or `limit` passes; whether it held. Meanwhile the calling thread's Qt
// events are delivered when it is the application's thread (posted messages, timers, deferred
// deletes), so a condition the event loop brings about can come true.
template <class Condition>
bool WaitUntil(Condition&& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto deadline = BootClock::now() + limit;
    for (;;) {
        if (done()) return true;
        if (BootClock::now() >= deadline) return false;
        QCoreApplication* app = QCoreApplication::instance();
        if (app && app->thread() == QThread::currentThread()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
