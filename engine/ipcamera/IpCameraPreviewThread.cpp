/*
 * Turns a "name|URL" entry into one fetch, all from the constructor. Each early return there
 * leaves m_exitCode at -1 with no thread started, so Wait then returns -1 at once. Otherwise the
 * fetcher's thread calls draw and then stores 0, which Wait reads after joining.
 */
#include "engine/ipcamera/IpCameraPreviewThread.h"

#include "core/HelperFunc.h"
#include "platform/net/SplitUrl.h"

IpCameraPreviewThread::IpCameraPreviewThread(CIpPreviewJob job) {
    const size_t bar = job.entry.find('|');
    if (bar == std::string::npos) return;
    IpPictureRequest request;
    std::string port;
    SplitUrl(job.entry.substr(bar + 1), request.host, request.path, port);
    request.port = CHelperFunc::PortNumber(port);
    if (request.host.empty() || request.port < 0) return;
    m_fetcher.Start(request, job.width, job.height,
                    [this, draw = std::move(job.draw)](bool ok, const Frame& picture, const std::string&) {
                        if (!ok) return;
                        if (draw) draw(picture);
                        m_exitCode.store(0);
                    });
}

int IpCameraPreviewThread::Wait() {
    m_fetcher.Wait();
    return m_exitCode.load();
}
