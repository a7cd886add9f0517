#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/CompressorTable.h"
#include "platform/media/OverlaidFrame.h"

class SharedPackets;

// Compresses 24-bit frames (blue, green, red; bottom row first) with one compressor of the table.
// Every frame is a key frame. Owns its codec state; not thread-safe.
class VideoEncoder {
public:
    enum class Status {
        Ok,
        NoEncoder,    // this system's libavcodec has no such encoder
        Unsupported,  // the encoder refuses this size or rate
        NoMemory,
    };
    // Receives each compressed frame; the bytes live until the call returns.
    using PacketSink = std::function<void(const uint8_t* data, size_t size, bool keyframe)>;

    VideoEncoder();
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    Status Open(const CompressorInfo& compressor, int width, int height, int fps,
                std::string* error = nullptr);
    // Compresses one frame of width x height x 3 bytes, rows packed, with its overlay laid over it
    // as it is read; each finished frame goes to `sink` (one per frame with the compressors of the
    // table). False on an encoder failure.
    bool Encode(const OverlaidFrame& frame, const PacketSink& sink, std::string* error = nullptr);
    // The same, except that where another file's encoder of the same compressor and size has
    // compressed this picture into `shared` already, its bytes are taken instead (and where none
    // has, this one's go there). Compressors whose frames do not stand alone ignore `shared`.
    bool Encode(const OverlaidFrame& frame, SharedPackets* shared, const PacketSink& sink,
                std::string* error = nullptr);
    // Hands out what the encoder still holds; no frame may follow.
    bool Flush(const PacketSink& sink, std::string* error = nullptr);
    void Close();

    bool IsOpen() const;
    bool Uncompressed() const;
    // Each frame's bytes depend on that picture and the compressor and size alone, so files may
    // share them.
    bool FramesStandAlone() const;
    // Frames compressed (or stored) by every encoder of the process so far.
    static int64_t FramesEncoded();
    // The stream format block: the 40-byte bitmap header and the codec's private data, even-sized.
    std::vector<uint8_t> FormatBlock() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
