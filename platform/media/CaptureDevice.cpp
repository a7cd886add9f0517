#include "platform/media/CaptureDevice.h"

#include <unistd.h>

#include <algorithm>

#include "platform/app/Clock.h"
#include "platform/app/NamedThread.h"
#include "platform/media/CaptureStream.h"
#include "platform/media/VideoDeviceList.h"

namespace {

using Clock = BootClock;

// A camera that sends nothing for this long has stopped delivering.
constexpr auto kStallTimeout = std::chrono::seconds(5);
constexpr auto kReopenInterval = std::chrono::seconds(1);
// How often a non-blocking device is asked again when it had nothing.
constexpr auto kPollInterval = std::chrono::milliseconds(5);
// How often a paused source is asked whether it may deliver again.
constexpr auto kPauseInterval = std::chrono::milliseconds(50);
// Frames a device keeps for reuse: the one published, the ones its readers hold (latest and
// previous of the display, the recording's last good one and the one its encoder is writing),
// the one being read, and some slack.
constexpr size_t kPoolSize = 8;

// A source a test has paused delivers nothing, as a camera that stopped sending.
bool Paused(const CaptureSource& source) {
    return !source.pauseFile.empty() && ::access(source.pauseFile.c_str(), F_OK) == 0;
}

// Delivers the pictures of a source that runs ahead at their stream times.
class Pacer {
public:
    void Restart() { m_started = false; }
    Clock::time_point Due(double seconds) {
        Clock::time_point now = Clock::now();
        if (seconds < 0) return now;
        auto offset = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        // Start over after a jump either way (new stream, or we fell behind).
        if (!m_started || m_base + offset < now - std::chrono::seconds(1) ||
            m_base + offset > now + std::chrono::seconds(1)) {
            m_base = now - offset;
            m_started = true;
        }
        return m_base + offset;
    }

private:
    bool m_started = false;
    Clock::time_point m_base;
};

}  // namespace

CaptureDevice::CaptureDevice() : m_pool(kPoolSize) {}

CaptureDevice::~CaptureDevice() {
    Close();
}

std::atomic<int64_t> CaptureDevice::s_pictureWorkNanoseconds{0};

bool CaptureDevice::Open(const std::string& name, const std::string& path, int width, int height, int input,
                         CaptureOpenError* error) {
    if (width <= 0 || height <= 0) {
        // A camera gives its best picture at its largest size, not at whatever size it was left
        // at; one that refuses it opens at its own.
        const FrameSize largest = LargestFrameSize(ListFrameSizes(path));
        if (largest.width > 0 &&
            Open(name, SourceForDevicePath(path, largest.width, largest.height, input), nullptr))
            return true;
    }
    return Open(name, SourceForDevicePath(path, width, height, input), error);
}

bool CaptureDevice::Open(const std::string& name, const CaptureSource& source, CaptureOpenError* error) {
    Close();
    m_stream = CaptureStream::Open(source, 0, 0, error);
    if (!m_stream) return false;
    m_name = name;
    m_source = source;
    m_width = m_stream->Width();
    m_height = m_stream->Height();
    m_state = CaptureState::Running;
    m_thread = StartNamedThread("capture: " + m_name, [this](std::stop_token stop) { Run(stop); });
    return true;
}

void CaptureDevice::Close() {
    if (m_thread.joinable()) {
        m_thread.request_stop();  // wakes its waits
        m_thread.join();
    }
    m_stream.reset();
    m_state = CaptureState::Stopped;
    m_width = 0;
    m_height = 0;
    m_pool.Clear();
    m_next.reset();
    std::lock_guard lock(m_frameMutex);
    m_published.reset();
    m_frameNumber = 0;
}

uint64_t CaptureDevice::LatestFrame(Frame& out) const {
    std::lock_guard lock(m_frameMutex);
    if (m_frameNumber == 0) return 0;
    out = *m_published;
    return m_frameNumber;
}

uint64_t CaptureDevice::Latest(std::shared_ptr<const Frame>& out) const {
    std::lock_guard lock(m_frameMutex);
    if (m_frameNumber == 0) return 0;
    out = m_published;
    return m_frameNumber;
}

uint64_t CaptureDevice::WaitForFrameAfter(uint64_t after, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_frameMutex);
    m_frameArrived.wait_for(lock, timeout, [&] { return m_frameNumber > after; });
    return m_frameNumber;
}

// The per-picture loop: read, pace, publish; lose the device when it ends or stalls and keep
// trying to get it back.
void CaptureDevice::Run(std::stop_token stop) {
    Pacer pacer;
    Clock::time_point lastPicture = Clock::now();
    while (!stop.stop_requested()) {
        if (!m_stream) {
            if (WaitUntilStopped(stop, Clock::now() + kReopenInterval)) break;
            if (Reopen()) {
                pacer.Restart();
                lastPicture = Clock::now();
            }
            continue;
        }
        if (Paused(m_source)) {
            if (WaitUntilStopped(stop, Clock::now() + kPauseInterval)) break;
            if (Clock::now() - lastPicture > kStallTimeout) Lose();
            continue;
        }
        double seconds = -1;
        if (!m_next) m_next = m_pool.Take();
        switch (m_stream->ReadFrame(*m_next, &seconds)) {
            case CaptureStream::Read::Picture:
                if (m_pictureWork) {
                    const std::chrono::nanoseconds start = ThreadCpuTime();
                    m_pictureWork(*m_next);
                    s_pictureWorkNanoseconds += (ThreadCpuTime() - start).count();
                }
                if (m_source.paced && WaitUntilStopped(stop, pacer.Due(seconds))) return;
                Publish();
                lastPicture = Clock::now();
                SetState(CaptureState::Running);
                break;
            case CaptureStream::Read::Again:
                if (WaitUntilStopped(stop, Clock::now() + kPollInterval)) return;
                [[fallthrough]];
            case CaptureStream::Read::Skipped:
                if (Clock::now() - lastPicture > kStallTimeout) Lose();
                break;
            case CaptureStream::Read::Ended:
                Lose();
                break;
        }
    }
}

bool CaptureDevice::Reopen() {
    // An unplugged camera's node is gone; trying it would only log the same error every second.
    if (m_source.format == "video4linux2" && ::access(m_source.url.c_str(), F_OK) != 0) return false;
    // Same size as before, so readers' buffers stay valid.
    m_stream = CaptureStream::Open(m_source, m_width, m_height, nullptr);
    return m_stream != nullptr;
}

void CaptureDevice::Lose() {
    m_stream.reset();
    SetState(CaptureState::Failed);
}

void CaptureDevice::Publish() {
    {
        std::lock_guard lock(m_frameMutex);
        m_published = std::move(m_next);
        ++m_frameNumber;
    }
    m_frameArrived.notify_all();
}

void CaptureDevice::SetState(CaptureState state) {
    if (m_state.exchange(state) != state && m_callback) m_callback(state);
}

bool CaptureDevice::WaitUntilStopped(const std::stop_token& stop, Clock::time_point deadline) {
    std::unique_lock lock(m_wakeMutex);
    m_wake.wait_until(lock, stop, deadline, [] { return false; });
    return stop.stop_requested();
}
