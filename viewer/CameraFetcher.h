#pragma once
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include "platform/media/Frame.h"
#include "viewer/PictureFetch.h"

namespace kelview {

// What one fetch brought back for its camera.
struct FetchResult {
    int camera = -1;
    int control = 0;  // the view's control to draw into; 0 for none
    bool draw = false;
    bool record = false;
    bool ok = false;  // the reply was a picture that decoded
    Frame picture;    // the decoded picture, at its own size
};

// The picture fetches of up to 16 cameras, at most one in flight per camera, each on a named
// thread of its own that is joined before the next fetch of that camera starts and on Stop. A
// finished fetch hands its result to `deliver` on the fetch thread; the owner forwards it to the UI
// thread. UI thread only, apart from `deliver`.
class CameraFetcher {
public:
    static constexpr int kCameras = 16;
    // The largest picture a station publishes (its largest snapshot size); a larger one is refused
    // from its header, before anything is decoded.
    static constexpr int kMaxPictureWidth = 640, kMaxPictureHeight = 480;
    using Deliver = std::function<void(FetchResult)>;

    CameraFetcher(Deliver deliver, FetchOptions options = {});
    ~CameraFetcher();
    CameraFetcher(const CameraFetcher&) = delete;
    CameraFetcher& operator=(const CameraFetcher&) = delete;

    enum class Started { Yes, Refused, Failed };
    struct StartResult {
        Started how;
        explicit operator bool() const { return how == Started::Yes; }
        bool operator==(Started s) const { return how == s; }
    };
    // Starts the fetch of `entry` for camera `job.camera`. Refused, and nothing started, when that
    // camera's previous fetch is still running, the camera is out of 0..15 or the fetcher stopped;
    // Failed when the system could not start the thread (the camera stays free for the next try).
    StartResult Start(const std::string& entry, FetchResult job);
    bool InFlight(int camera) const;
    // Ends every fetch (a waiting fetch gives up within a fraction of a second) and joins them.
    // No delivery happens after it returns; Start refuses from then on.
    void Stop();

private:
    struct Slot {
        std::jthread thread;
        std::atomic<bool> running{false};
    };
    void Run(int camera, std::string entry, FetchResult job);

    Deliver m_deliver;
    FetchOptions m_options;
    std::stop_source m_stop;  // one stop for every camera's thread, for good
    std::array<Slot, kCameras> m_slots;
};

}  // namespace kelview
