#include "engine/alerts/DeliveryWorker.h"

#include <pthread.h>

DeliveryWorker::DeliveryWorker(Sink sink) : m_sink(std::move(sink)), m_thread([this] { Run(); }) {}

DeliveryWorker::~DeliveryWorker() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void DeliveryWorker::Submit(DeliveryJob job) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stop) return;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void DeliveryWorker::SetTimeouts(int connectMs, int replyMs) {
    m_connectMs = connectMs;
    m_replyMs = replyMs;
}

void DeliveryWorker::Run() {
    ::pthread_setname_np(::pthread_self(), "alerts: delivery");
    for (;;) {
        DeliveryJob job;
        {
            std::unique_lock lock(m_mutex);
            while (!m_stop && m_jobs.empty()) m_wake.wait_for(lock, std::chrono::seconds(1));
            if (m_stop) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        DeliveryResult result = RunDelivery(job, m_connectMs, m_replyMs);
        if (!m_stop && m_sink) m_sink(std::move(result));
    }
}
