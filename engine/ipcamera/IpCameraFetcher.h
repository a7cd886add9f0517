#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/ipcamera/IpPictureFetch.h"
#include "platform/media/Frame.h"

// Fetches IP-camera pictures on a thread of its own, one at a time, so whoever asks (the UI
// thread) never waits on the network. Destruction stops a running fetch and joins its thread.
class IpCameraFetcher {
public:
    // Runs on the fetch thread when a fetch ends: whether it got a picture, the picture, and the
    // reason when it did not.
    using Done = std::function<void(bool ok, const Frame& frame, const std::string& error)>;

    explicit IpCameraFetcher(std::string threadName = "ipcam: fetch") : m_name(std::move(threadName)) {}
    ~IpCameraFetcher();
    IpCameraFetcher(const IpCameraFetcher&) = delete;
    IpCameraFetcher& operator=(const IpCameraFetcher&) = delete;

    // Starts one fetch of a `width` x `height` picture (0 x 0: the camera's own size). False
    // when a fetch still runs. Any one thread.
    bool Start(const IpPictureRequest& request, int width, int height, Done done);
    bool Busy() const { return m_busy.load(); }
    // Waits for the running fetch, if any, to end (at most the fetch's time-outs).
    void Wait();

    // For a caller that asks on a timer: the newest picture fetched for `request` since the last
    // call goes into `frame` (scaled to its size; an empty frame takes the picture's size) and the
    // result is true; a new fetch starts whenever none runs, its picture decoded and scaled to
    // `frame`'s size on the fetch thread. A picture of another request is dropped. Same thread as
    // Start.
    bool Poll(const IpPictureRequest& request, Frame& frame);

private:
    std::string m_name;
    std::jthread m_thread;
    std::atomic<bool> m_busy{false};

    // Poll's picture, handed over from the fetch thread.
    std::mutex m_mutex;
    bool m_ready = false;
    std::string m_readyKey;
    Frame m_readyFrame;
};
