#pragma once
#include <atomic>
#include <functional>
#include <string>

#include "engine/ipcamera/IpCameraFetcher.h"
#include "platform/media/Frame.h"

// What a settings page hands the preview: the camera's name and URL as "name|URL", the size of
// the control the picture goes over, and where the picture goes.
struct CIpPreviewJob {
    std::string entry;
    int width = 0;
    int height = 0;
    // Called on the preview's thread with the picture at the control's size: post it on to the
    // page's thread, which draws it.
    std::function<void(const Frame& picture)> draw;
};

// Shows one picture of an IP camera: takes the URL after the first "|" of the entry, splits it
// with SplitUrl (the port comes from the URL), fetches, decodes and scales the picture on a thread
// of its own and hands it to the job's draw. Several may run at once, one object each; destroying
// one stops and joins its thread.
class IpCameraPreviewThread {
public:
    explicit IpCameraPreviewThread(CIpPreviewJob job);
    IpCameraPreviewThread(const IpCameraPreviewThread&) = delete;
    IpCameraPreviewThread& operator=(const IpCameraPreviewThread&) = delete;

    // Waits for the end: 0 after the picture was handed to draw, -1 when the preview gave up
    // (no URL, bad address or port, no connection, no picture).
    int Wait();

private:
    std::atomic<int> m_exitCode{-1};  // before the fetcher: its thread writes it until joined
    IpCameraFetcher m_fetcher{"ipcam: preview"};
};
