#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/CompressorTable.h"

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
    // Compresses one frame of width x height x 3 bytes, rows packed; each finished frame goes to
    // `sink` (one per frame with the compressors of the table). False on an encoder failure.
    bool Encode(const uint8_t* frame, const PacketSink& sink, std::string* error = nullptr);
    // Hands out what the encoder still holds; no frame may follow.
    bool Flush(const PacketSink& sink, std::string* error = nullptr);
    void Close();

    bool IsOpen() const;
    bool Uncompressed() const;
    // The stream format block: the 40-byte bitmap header and the codec's private data, even-sized.
    std::vector<uint8_t> FormatBlock() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
