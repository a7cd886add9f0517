/*
 * Fetches and decodes camera pictures, each on a thread of its camera's slot. Start claims the
 * slot through its running flag and hands the job to Run, which downloads the picture, decodes it,
 * delivers the result and gives the slot back. One stop source, shared by all slots, both cuts
 * fetches short and makes later starts refuse.
 */
#include "viewer/CameraFetcher.h"

#include <system_error>

#include "platform/app/NamedThread.h"
#include "platform/media/Jpeg.h"

namespace kelview {

CameraFetcher::CameraFetcher(Deliver deliver, FetchOptions options)
    : m_deliver(std::move(deliver)), m_options(options) {
    // Set here and not in the initialiser list, since m_stop is declared after m_options and is
    // constructed later.
    m_options.stop = m_stop.get_token();
}

CameraFetcher::~CameraFetcher() {
    Stop();
}

CameraFetcher::StartResult CameraFetcher::Start(const std::string& entry, FetchResult job) {
    const int camera = job.camera;
    if (camera < 0 || camera >= kCameras || m_stop.stop_requested()) return {Started::Refused};
    Slot& slot = m_slots[camera];
    if (slot.running.load()) return {Started::Refused};
    if (slot.thread.joinable()) slot.thread.join();  // finished: only its end remains
    slot.running.store(true);
    try {
        slot.thread = StartNamedThread("fetch: cam " + std::to_string(camera + 1),
                                       [this, camera, entry, job = std::move(job)]() mutable {
                                           Run(camera, std::move(entry), std::move(job));
                                       });
    } catch (const std::system_error&) {
        slot.running.store(false);  // no thread will clear it
        return {Started::Failed};
    }
    return {Started::Yes};
}

bool CameraFetcher::InFlight(int camera) const {
    return camera >= 0 && camera < kCameras && m_slots[camera].running.load();
}

void CameraFetcher::Stop() {
    m_stop.request_stop();
    for (Slot& slot : m_slots)
        if (slot.thread.joinable()) slot.thread.join();
}

void CameraFetcher::Run(int camera, std::string entry, FetchResult job) {
    std::optional<std::string> body = FetchPicture(entry, m_options);
    if (body && !body->empty()) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(body->data());
        JpegDecoder decoder;
        job.ok = decoder.Decode(bytes, body->size(), job.picture, kMaxPictureWidth, kMaxPictureHeight);
    }
    // A failed fetch is delivered too, with ok as Start received it.
    if (!m_stop.stop_requested()) m_deliver(std::move(job));
    // Cleared last, so InFlight stays true and Start refuses this camera while deliver runs.
    m_slots[camera].running.store(false);
}

}  // namespace kelview
