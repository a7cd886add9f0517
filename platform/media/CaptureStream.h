#pragma once
#include <memory>
#include <string>

#include "platform/media/CaptureOpenError.h"
#include "platform/media/CaptureSource.h"
#include "platform/media/Frame.h"

// One opened capture source read picture by picture on the calling thread: demux, decode and
// convert to a 24-bit bottom-up Frame. Not thread-safe; CaptureDevice runs one on its thread.
class CaptureStream {
public:
    enum class Read {
        Picture,  // `out` holds the next picture
        Again,    // nothing yet (non-blocking source); ask again later
        Skipped,  // a packet gave no picture (corrupt or not video); `out` untouched
        Ended,    // the source is gone or ended; the stream is useless now
    };

    // Opens `source`. Pictures come out at outWidth x outHeight, or at the source's own size
    // when either is <= 0. Null with `error` set (when given) to the step that failed.
    static std::unique_ptr<CaptureStream> Open(const CaptureSource& source, int outWidth, int outHeight,
                                               CaptureOpenError* error);
    ~CaptureStream();
    CaptureStream(const CaptureStream&) = delete;
    CaptureStream& operator=(const CaptureStream&) = delete;

    // Size of every picture this stream gives.
    int Width() const;
    int Height() const;

    // Reads the next picture into `out`. `out` keeps its storage when it already has the
    // picture's size (rows tightly packed), else it is reset to it; nothing is written outside
    // its rows. `seconds` (when given) gets the picture's time in the stream, or -1.
    Read ReadFrame(Frame& out, double* seconds = nullptr);

private:
    struct Impl;
    explicit CaptureStream(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};
