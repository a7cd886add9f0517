#include "viewer/CameraListRequest.h"

#include <system_error>

#include "platform/app/NamedThread.h"

namespace kelview {

bool CameraListRequest::Start(const ServerLogin& server, int timeoutMs, Deliver deliver) {
    if (m_running.load()) return false;
    if (m_thread.joinable()) m_thread.join();  // finished: only its end remains
    m_running.store(true);
    try {
        m_thread = StartNamedThread(
            "camera list", [this, server, timeoutMs, deliver = std::move(deliver)](std::stop_token stop) {
                CameraListReply reply = FetchCameraList(server, timeoutMs, stop);
                m_running.store(false);  // a new request may start (and join this thread) from here on
                if (!stop.stop_requested()) deliver(std::move(reply));
            });
    } catch (const std::system_error&) {
        m_running.store(false);
        return false;
    }
    return true;
}

void CameraListRequest::Stop() {
    m_thread.request_stop();
    if (m_thread.joinable()) m_thread.join();
    m_running.store(false);
}

}  // namespace kelview
