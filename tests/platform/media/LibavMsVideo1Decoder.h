#pragma once
// libavcodec's Microsoft Video 1 decoder, the one players built on FFmpeg use, as the judge of our
// encoder's frames; and the picture comparison the judgement needs. Shared by the tests and the
// encoder's benchmark.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/media/AvOwners.h"

class LibavMsVideo1Decoder {
public:
    // A decoder for frames of width x height; Ok() false when libavcodec refuses it.
    LibavMsVideo1Decoder(int width, int height) : m_width(width), m_height(height) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MSVIDEO1);
        if (!codec) return;
        m_ctx.reset(avcodec_alloc_context3(codec));
        m_frame.reset(av_frame_alloc());
        m_packet.reset(av_packet_alloc());
        if (!m_ctx || !m_frame || !m_packet) return;
        m_ctx->width = width;
        m_ctx->height = height;
        m_ctx->bits_per_coded_sample = 16;
        m_open = avcodec_open2(m_ctx.get(), codec, nullptr) == 0;
    }
    bool Ok() const { return m_open; }

    // Decodes one frame into 24-bit pixels (blue, green, red), top row first, rows packed, each
    // 5-bit level widened as players widen it. False when the decoder fails or gives no picture.
    bool Decode(const std::vector<uint8_t>& frame, std::vector<uint8_t>& bgr) {
        if (!m_open || av_new_packet(m_packet.get(), static_cast<int>(frame.size())) < 0) return false;
        std::copy(frame.begin(), frame.end(), m_packet->data);
        const int sent = avcodec_send_packet(m_ctx.get(), m_packet.get());
        av_packet_unref(m_packet.get());
        if (sent < 0 || avcodec_receive_frame(m_ctx.get(), m_frame.get()) < 0) return false;
        if (m_frame->format != AV_PIX_FMT_RGB555 || m_frame->width != m_width || m_frame->height != m_height)
            return false;
        bgr.resize(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 3);
        for (int y = 0; y < m_height; ++y) {
            const auto* row = reinterpret_cast<const uint16_t*>(m_frame->data[0] + y * m_frame->linesize[0]);
            uint8_t* out = bgr.data() + static_cast<size_t>(y) * static_cast<size_t>(m_width) * 3;
            for (int x = 0; x < m_width; ++x, out += 3) {
                const unsigned v = row[x];
                out[0] = Widen(v & 31);
                out[1] = Widen((v >> 5) & 31);
                out[2] = Widen((v >> 10) & 31);
            }
        }
        av_frame_unref(m_frame.get());
        return true;
    }

    static uint8_t Widen(unsigned level) { return static_cast<uint8_t>(level << 3 | level >> 2); }

private:
    int m_width;
    int m_height;
    bool m_open = false;
    AvCodecContextPtr m_ctx;
    AvFramePtr m_frame;
    AvPacketPtr m_packet;
};

// Peak signal-to-noise ratio (dB) of a decoded picture (top row first, rows packed) against its
// source (bottom row first, rows `stride` bytes apart) over the area the format codes: the whole
// 4x4 blocks from the top-left corner. Infinity when they are equal.
inline double CodedAreaPsnr(const uint8_t* source, size_t stride, const std::vector<uint8_t>& decoded,
                            int width, int height) {
    const int w = width / 4 * 4;
    const int h = height / 4 * 4;
    double squares = 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* a = source + static_cast<size_t>(height - 1 - y) * stride;
        const uint8_t* b = decoded.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
        for (int i = 0; i < w * 3; ++i) {
            const double d = double(a[i]) - double(b[i]);
            squares += d * d;
        }
    }
    if (squares == 0) return std::numeric_limits<double>::infinity();
    return 10 * std::log10(255.0 * 255.0 * 3.0 * w * h / squares);
}
