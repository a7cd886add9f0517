#pragma once
#include <string>

// Why a capture source could not be opened: the step of setting it up that failed, and
// FFmpeg's words for it.
struct CaptureOpenError {
    enum class Step {
        None,
        InputKind,      // FFmpeg cannot read this kind of source
        Context,        // the reading context cannot be made
        Device,         // the device cannot be opened: gone, busy, or not a capture device
        VideoStream,    // it opened but sends no video
        Decoder,        // no decoder for what it sends
        DecoderSetup,   // the decoder cannot take the stream's parameters
        DecoderOpen,    // the decoder refuses to start
        PictureFormat,  // no picture size, or pictures that cannot be made 24-bit BGR
        Buffers,        // no memory for the packet and picture being read
    };
    Step step = Step::None;
    std::string text;
};
