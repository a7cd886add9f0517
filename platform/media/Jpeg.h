#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/media/BgrRows.h"
#include "platform/media/Frame.h"
#include "platform/media/JpegScanlineEncoder.h"

// JPEG compression of frames over libturbojpeg. Each object owns one library handle: use one per
// thread. Failures return false with a readable message in `error` (when given); nothing throws.
class JpegEncoder {
public:
    JpegEncoder();
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    // Compresses `frame` (quality 1..100, clamped; 4:2:0 chroma) into `out`, replacing its content.
    bool Encode(const Frame& frame, int quality, std::vector<uint8_t>& out, std::string* error = nullptr);
    // The same for `height` rows of `width` pixels, `stride` bytes apart, the bottom row first at
    // `rows`. `out` points into the encoder and stays valid until its next call.
    bool EncodeRows(const uint8_t* rows, int width, int height, int stride, int quality,
                    std::span<const uint8_t>& out, std::string* error = nullptr);

    // The same for a picture given by its rows, which need not lie evenly apart: the same bytes as
    // the same picture in one block makes.
    bool EncodeRows(const BgrRows& picture, int quality, std::span<const uint8_t>& out,
                    std::string* error = nullptr);

private:
    void* m_handle = nullptr;
    unsigned char* m_buf = nullptr;  // reused between calls, sized for the largest frame so far
    unsigned long m_bufCapacity = 0;
    std::unique_ptr<JpegScanlineEncoder> m_scanlines;  // made for the first picture that needs it
};

class JpegDecoder {
public:
    // Pictures wider or taller than this are refused before anything is allocated.
    static constexpr int kMaxSide = 8192;

    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // The picture's size from its header, without decoding.
    bool ReadSize(const uint8_t* data, size_t size, int& width, int& height, std::string* error = nullptr);
    // Decodes into `out`, which takes the picture's own size. A damaged or truncated picture fails
    // (a recoverable warning counts as damage) and leaves `out` empty.
    bool Decode(const uint8_t* data, size_t size, Frame& out, std::string* error = nullptr);
    // As Decode, for a caller that can show no picture wider than `maxWidth` or taller than
    // `maxHeight`: a larger one is refused from its header, before anything is allocated.
    bool Decode(const uint8_t* data, size_t size, Frame& out, int maxWidth, int maxHeight,
                std::string* error = nullptr);
    // Decodes into `target`, which keeps its size: a picture wider or taller than the target is
    // refused untouched; a smaller one lands in the top-left corner and the rest turns black.
    bool DecodeInto(const uint8_t* data, size_t size, Frame& target, std::string* error = nullptr);

private:
    bool DecodeRows(const uint8_t* data, size_t size, uint8_t* bottomRow, int width, int pitch, int height,
                    std::string* error);
    void* m_handle = nullptr;
};

// Compresses `frame` and writes it to `path` through a temporary file in the same folder renamed
// over the target, so a reader (the web server) never sees half a picture. False on any failure,
// with the target left as it was.
bool SaveJpegFile(const std::string& path, const Frame& frame, int quality, std::string* error = nullptr);
// As SaveJpegFile, but the picture is a new file: it never replaces one, and a taken `path` gives
// the first free of NAME-1.jpg, NAME-2.jpg, ... `path` then holds the name written.
bool SaveNewJpegFile(std::string& path, const Frame& frame, int quality, std::string* error = nullptr);
