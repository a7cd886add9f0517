#include "viewer/CameraListRequest.h"

#include <pthread.h>

#include <system_error>

namespace kelview {

bool CameraListRequest::Start(const ServerLogin& server, int timeoutMs, Deliver deliver) {
    if (m_running.load()) return false;
    if (m_thread.joinable()) m_thread.join();  // finished: only its end remains
    m_stop.store(false);
    m_running.store(true);
    try {
        m_thread = std::thread([this, server, timeoutMs, deliver = std::move(deliver)] {
            pthread_setname_np(pthread_self(), "camera list");
            CameraListReply reply = FetchCameraList(server, timeoutMs, &m_stop);
            m_running.store(false);  // a new request may start (and join this thread) from here on
            if (!m_stop.load()) deliver(std::move(reply));
        });
    } catch (const std::system_error&) {
        m_running.store(false);
        return false;
    }
    return true;
}

void CameraListRequest::Stop() {
    m_stop.store(true);
    if (m_thread.joinable()) m_thread.join();
    m_running.store(false);
}

}  // namespace kelview
