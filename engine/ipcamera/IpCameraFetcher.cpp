/*
 * Runs one picture fetch at a time on a named thread, with m_busy as the gate: Start refuses while
 * it is set, and the fetch thread clears it as its last step. Poll adds a one-picture mailbox
 * guarded by m_mutex. It takes what an earlier fetch left there and then tries to start the next,
 * so a picture asked for in one call arrives in a later one.
 */
#include "engine/ipcamera/IpCameraFetcher.h"

#include "platform/app/NamedThread.h"

namespace {
std::string KeyOf(const IpPictureRequest& r) {
    return r.host + ":" + std::to_string(r.port) + "/" + r.path;
}
}  // namespace

IpCameraFetcher::~IpCameraFetcher() {
    // The stop request precedes the join so that a running fetch can end early. The join must
    // happen here in the body: m_mutex and the m_ready members are declared after m_thread and so
    // are destroyed before it, while the callback may still use them.
    m_thread.request_stop();
    Wait();
}

void IpCameraFetcher::Wait() {
    if (m_thread.joinable()) m_thread.join();
}

bool IpCameraFetcher::Start(const IpPictureRequest& request, int width, int height, Done done) {
    if (m_busy.load()) return false;
    // m_busy is already false, so this join waits only for the thread's last few steps.
    Wait();  // the last fetch has ended
    m_busy.store(true);
    m_thread = StartNamedThread(m_name,
                                [this, request, width, height, done = std::move(done)](std::stop_token stop) {
                                    Frame frame(width, height);
                                    std::string error;
                                    const bool ok = FetchIpPicture(request, frame, &error, stop);
                                    // The callback runs while m_busy is still true, so a Start
                                    // made from inside it returns false.
                                    if (done) done(ok, frame, error);
                                    m_busy.store(false);
                                });
    return true;
}

bool IpCameraFetcher::Poll(const IpPictureRequest& request, Frame& frame) {
    const std::string key = KeyOf(request);
    bool got = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_ready && m_readyKey == key) {
            FitPicture(m_readyFrame, frame);
            got = true;
        }
        // Cleared even when the key did not match, so a picture fetched for another address is
        // dropped and none is delivered twice.
        m_ready = false;
    }
    // Decoded and scaled to the caller's size here, on the fetch thread: the caller only copies.
    Start(request, frame.width, frame.height, [this, key](bool ok, const Frame& picture, const std::string&) {
        // A failed fetch leaves the mailbox as it is; Poll goes on returning false until a later
        // fetch succeeds.
        if (!ok) return;
        std::lock_guard lock(m_mutex);
        m_ready = true;
        m_readyKey = key;
        m_readyFrame = picture;
    });
    return got;
}
