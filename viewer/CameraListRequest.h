#pragma once
#include <atomic>
#include <functional>
#include <thread>

#include "viewer/CameraList.h"

namespace kelview {

// One camera-list request at a time on a thread of its own ("camera list"), so that a silent
// server never holds the window. The reply goes to `deliver` on that thread; the owner forwards it
// to the UI thread. UI thread only, apart from `deliver`.
class CameraListRequest {
public:
    using Deliver = std::function<void(CameraListReply)>;

    CameraListRequest() = default;
    ~CameraListRequest() { Stop(); }
    CameraListRequest(const CameraListRequest&) = delete;
    CameraListRequest& operator=(const CameraListRequest&) = delete;

    // Starts a request; false, and nothing started, while the previous one runs.
    bool Start(const ServerLogin& server, int timeoutMs, Deliver deliver);
    bool Running() const { return m_running.load(); }
    // Ends a running request at once (it delivers nothing) and joins its thread.
    void Stop();

private:
    std::jthread m_thread;
    std::atomic<bool> m_running{false};
};

}  // namespace kelview
