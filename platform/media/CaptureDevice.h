#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/Clock.h"
#include "platform/media/CaptureOpenError.h"
#include "platform/media/CaptureSource.h"
#include "platform/media/Frame.h"
#include "platform/media/FramePool.h"

class CaptureStream;

enum class CaptureState {
    Stopped,  // not open
    Running,  // open and delivering (or about to deliver its first picture)
    Failed,   // vanished or stopped delivering; reopened in the background until it is back
};

// One open capture device. A thread of its own ("capture: <name>") reads, decodes and converts
// every picture into a frame nobody else holds and publishes it, so readers take the newest
// picture, shared and never written again, without waiting for decoding or copying it. A device
// that ends, errs or sends nothing for a few seconds turns Failed (its last picture stays), is
// reopened every second, and turns Running again with its next picture.
class CaptureDevice {
public:
    using StateCallback = std::function<void(CaptureState)>;
    using PictureWork = std::function<void(Frame&)>;

    CaptureDevice();
    ~CaptureDevice();  // closes
    CaptureDevice(const CaptureDevice&) = delete;
    CaptureDevice& operator=(const CaptureDevice&) = delete;

    // Opens the device at `path` (SourceForDevicePath) at width x height (<= 0: the largest size
    // a V4L2 device offers, else its own size) on video input `input` (-1: as it is set), and
    // starts its thread. Closes what was open first. False, with `error` set when given, when it cannot be
    // opened; nothing runs then. Not from the state callback.
    bool Open(const std::string& name, const std::string& path, int width, int height, int input,
              CaptureOpenError* error = nullptr);
    // The same for a source built by hand.
    bool Open(const std::string& name, const CaptureSource& source, CaptureOpenError* error = nullptr);
    // Stops and joins the thread; LatestFrame answers 0 afterwards. Not from the state callback.
    void Close();

    bool IsOpen() const { return m_state.load() != CaptureState::Stopped; }
    CaptureState State() const { return m_state.load(); }
    // Size of every published picture while open (the size the device really delivers); 0 closed.
    int Width() const { return m_width.load(); }
    int Height() const { return m_height.load(); }

    // Copies the newest picture into `out` (reusing its storage when the size matches) and
    // returns its number (1, 2, ...); 0, `out` untouched, when none has come since Open. Any thread.
    uint64_t LatestFrame(Frame& out) const;
    // The newest picture itself, shared: it stays as it is for as long as `out` holds it. Its
    // number, or 0 with `out` untouched when none has come since Open. Any thread.
    uint64_t Latest(std::shared_ptr<const Frame>& out) const;
    // Waits up to `timeout` for a picture numbered above `after`; returns the newest number
    // (0: none). Any thread.
    uint64_t WaitForFrameAfter(uint64_t after, std::chrono::milliseconds timeout) const;

    // Called on the capture thread at each change between Running and Failed. Set it before Open;
    // it must not call Open or Close.
    void SetStateCallback(StateCallback callback) { m_callback = std::move(callback); }
    // Called on the capture thread with each picture right after it is read, before anyone else can
    // see it and while its rows are in that core's cache; it may set the picture's measured level
    // (Frame::levelAgainst), which is cleared before. Set it before Open; it must not call Open or
    // Close.
    void SetPictureWork(PictureWork work) { m_pictureWork = std::move(work); }
    // Processor time the capture threads of the process have spent in their picture work so far,
    // read by the bench from the running program: that work is detection and display, not acquisition.
    static std::atomic<int64_t> s_pictureWorkNanoseconds;

private:
    void Run(std::stop_token stop);
    bool Reopen();
    void Lose();
    void Publish();
    void SetState(CaptureState state);
    // Waits until `deadline` or Close; true when closing.
    bool WaitUntilStopped(const std::stop_token& stop, BootClock::time_point deadline);

    std::string m_name;
    CaptureSource m_source;
    StateCallback m_callback;
    PictureWork m_pictureWork;
    std::unique_ptr<CaptureStream> m_stream;  // the thread's while it runs
    FramePool m_pool;                         // the thread's frames, reused once readers let go
    std::shared_ptr<Frame> m_next;            // the picture being read
    std::jthread m_thread;

    std::atomic<CaptureState> m_state{CaptureState::Stopped};
    std::atomic<int> m_width{0}, m_height{0};

    std::mutex m_wakeMutex;
    std::condition_variable_any m_wake;

    mutable std::mutex m_frameMutex;
    mutable std::condition_variable m_frameArrived;
    std::shared_ptr<const Frame> m_published;
    uint64_t m_frameNumber = 0;  // 0 while nothing is published
};
