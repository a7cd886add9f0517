#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/media/BgrRows.h"

// JPEG compression of a picture handed over row by row, for pictures whose rows do not lie evenly
// apart in one block (some read from elsewhere). Set up as JpegEncoder's one-call compression is
// (baseline, 4:2:0, the fast integer transform below quality 96), so a picture makes the same bytes
// whichever way it comes. One per thread.
class JpegScanlineEncoder {
public:
    JpegScanlineEncoder();
    ~JpegScanlineEncoder();
    JpegScanlineEncoder(const JpegScanlineEncoder&) = delete;
    JpegScanlineEncoder& operator=(const JpegScanlineEncoder&) = delete;

    // Compresses `picture` (quality 1..100, clamped) into `out`, which points into this encoder
    // until its next call. False with a readable message in `error` (when given) on a failure.
    bool Encode(const BgrRows& picture, int quality, std::span<const uint8_t>& out,
                std::string* error = nullptr);

private:
    struct State;
    std::unique_ptr<State> m;
};
