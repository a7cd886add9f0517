/*
 * Ties FFmpeg's C objects to unique_ptr, so leaving a scope or resetting the pointer frees them
 * with the matching call.
 */
#pragma once
// Owning pointers for FFmpeg's objects, each freed by its own function.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace av_owners {
struct CodecContextFree {
    // FFmpeg wants the pointer's address so it can null it; here that is only the parameter's
    // copy.
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScalerFree {
    // This one takes the pointer itself.
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
}  // namespace av_owners

using AvCodecContextPtr = std::unique_ptr<AVCodecContext, av_owners::CodecContextFree>;
using AvFramePtr = std::unique_ptr<AVFrame, av_owners::FrameFree>;
using AvPacketPtr = std::unique_ptr<AVPacket, av_owners::PacketFree>;
using SwsContextPtr = std::unique_ptr<SwsContext, av_owners::ScalerFree>;
