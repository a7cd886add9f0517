#include "platform/media/VideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include "platform/media/AvOwners.h"
#include "platform/media/BgrToYuv420.h"
#include "platform/media/Jpeg.h"
#include "platform/media/MsVideo1Encoder.h"
#include "platform/media/OverlaidRows.h"
#include "platform/media/RiffBytes.h"
#include "platform/media/SharedPackets.h"

namespace {

// Fixed quantiser of the quantiser-driven codecs: good pictures at a modest size.
constexpr int kQScale = 3;

// The compressor name served by our own encoder (MsVideo1Encoder.h) instead of libavcodec's, whose
// search for each block's colours costs far more than a recording of many cameras can spend.
constexpr std::string_view kMsVideo1 = "msvideo1";

// Motion JPEG is made by libturbojpeg straight from our BGR rows (its colour conversion is far
// cheaper than a separate pixel conversion before libavcodec's encoder): baseline JFIF frames,
// 4:2:0, with their Huffman tables, as AVI players expect.
constexpr std::string_view kMotionJpeg = "mjpeg";
constexpr int kJpegQuality = 90;

std::atomic<int64_t> g_framesEncoded{0};

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// The frames' own layout when the encoder takes it, else its first format: no conversion where
// none is needed.
AVPixelFormat PickPixelFormat(const AVCodec* codec) {
    const AVPixelFormat* formats = codec->pix_fmts;
    if (!formats) return AV_PIX_FMT_BGR24;
    for (const AVPixelFormat* f = formats; *f != AV_PIX_FMT_NONE; ++f)
        if (*f == AV_PIX_FMT_BGR24) return *f;
    for (const AVPixelFormat* f = formats; *f != AV_PIX_FMT_NONE; ++f)
        if (*f == AV_PIX_FMT_RGB24) return *f;
    return formats[0];
}

// Library chatter (pixel-format notes and the like) stays off standard error; errors still show.
void QuietLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (av_log_get_level() > AV_LOG_ERROR) av_log_set_level(AV_LOG_ERROR);
    });
}

}  // namespace

struct VideoEncoder::Impl {
    const CompressorInfo* info = nullptr;
    int width = 0;
    int height = 0;
    size_t rowBytes = 0;  // one packed input row
    // Uncompressed: rows padded to 4 bytes as bitmaps store them.
    size_t dibRowBytes = 0;
    std::vector<uint8_t> dib;
    bool msVideo1 = false;
    std::vector<uint8_t> msVideo1Frame;  // the compressed frame, reused
    std::unique_ptr<JpegEncoder> jpeg;
    AvCodecContextPtr ctx;
    AvFramePtr frame;
    AvPacketPtr packet;
    SwsContextPtr scaler;
    bool ownYuv420 = false;  // BgrToYuv420 makes the encoder's frames
    int64_t pts = 0;
    OverlaidRows overlaid;  // the rows an overlay draws on, blended

    // The scaler takes the picture in slices of evenly spaced rows, top to bottom: one slice
    // for a picture in one block, more for one with rows elsewhere.
    void Scale(const BgrRows& rows) {
        const auto apart = [&](int y) {
            return reinterpret_cast<intptr_t>(rows.Row(y)) - reinterpret_cast<intptr_t>(rows.Row(y - 1));
        };
        const auto packed = static_cast<intptr_t>(rowBytes);
        const int height = rows.Height();
        for (int y = 0; y < height;) {
            int end = y + 1;
            const intptr_t step = end < height && std::abs(apart(end)) == packed ? apart(end) : packed;
            while (end < height && apart(end) == step) ++end;
            const uint8_t* src[4] = {rows.Row(y), nullptr, nullptr, nullptr};
            const int srcStride[4] = {static_cast<int>(step), 0, 0, 0};
            sws_scale(scaler.get(), src, srcStride, y, end - y, frame->data, frame->linesize);
            y = end;
        }
    }

    bool Drain(const PacketSink& sink, std::string* error) {
        for (;;) {
            const int rc = avcodec_receive_packet(ctx.get(), packet.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) return Fail(error, "video encoder failed: " + AvError(rc));
            sink(packet->data, static_cast<size_t>(packet->size), (packet->flags & AV_PKT_FLAG_KEY) != 0);
            av_packet_unref(packet.get());
        }
    }
};

VideoEncoder::VideoEncoder() : m(std::make_unique<Impl>()) {}

VideoEncoder::~VideoEncoder() = default;

void VideoEncoder::Close() {
    m = std::make_unique<Impl>();
}

bool VideoEncoder::IsOpen() const {
    return m->info != nullptr;
}

bool VideoEncoder::Uncompressed() const {
    return m->info && !m->info->encoder;
}

bool VideoEncoder::FramesStandAlone() const {
    return m->msVideo1 || m->jpeg;
}

int64_t VideoEncoder::FramesEncoded() {
    return g_framesEncoded.load();
}

VideoEncoder::Status VideoEncoder::Open(const CompressorInfo& compressor, int width, int height, int fps,
                                        std::string* error) {
    Close();
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF || fps <= 0) {
        Fail(error, "invalid frame size or rate");
        return Status::Unsupported;
    }
    auto impl = std::make_unique<Impl>();
    impl->width = width;
    impl->height = height;
    impl->rowBytes = static_cast<size_t>(width) * 3;
    if (!compressor.encoder) {
        impl->dibRowBytes = (impl->rowBytes + 3) & ~size_t{3};
        impl->info = &compressor;
        m = std::move(impl);
        return Status::Ok;
    }
    if (compressor.encoder == kMsVideo1) {
        if (!MsVideo1SizeSupported(width, height)) {
            Fail(error, "Microsoft Video 1 needs a picture of at least 4 x 4 pixels, not " +
                            std::to_string(width) + "x" + std::to_string(height));
            return Status::Unsupported;
        }
        impl->msVideo1 = true;
        impl->info = &compressor;
        m = std::move(impl);
        return Status::Ok;
    }
    if (compressor.encoder == kMotionJpeg) {
        impl->jpeg = std::make_unique<JpegEncoder>();
        impl->info = &compressor;
        m = std::move(impl);
        return Status::Ok;
    }

    QuietLibraryLog();
    const AVCodec* codec = avcodec_find_encoder_by_name(compressor.encoder);
    if (!codec) {
        Fail(error, std::string("no \"") + compressor.encoder + "\" encoder in this system's libavcodec");
        return Status::NoEncoder;
    }
    impl->ctx.reset(avcodec_alloc_context3(codec));
    impl->frame.reset(av_frame_alloc());
    impl->packet.reset(av_packet_alloc());
    if (!impl->ctx || !impl->frame || !impl->packet) {
        Fail(error, "out of memory for the video encoder");
        return Status::NoMemory;
    }
    AVCodecContext* c = impl->ctx.get();
    const AVPixelFormat pixels = PickPixelFormat(codec);
    c->width = width;
    c->height = height;
    c->pix_fmt = pixels;
    c->time_base = AVRational{1, fps};
    c->framerate = AVRational{fps, 1};
    c->gop_size = 1;  // a key frame every frame
    c->keyint_min = 1;
    c->max_b_frames = 0;
    c->thread_count = 1;
    c->codec_tag = compressor.compression;
    if (pixels == AV_PIX_FMT_YUVJ420P || pixels == AV_PIX_FMT_YUVJ422P || pixels == AV_PIX_FMT_YUVJ444P)
        c->color_range = AVCOL_RANGE_JPEG;
    if (codec->id == AV_CODEC_ID_MJPEG || codec->id == AV_CODEC_ID_MPEG4 || codec->id == AV_CODEC_ID_WMV2) {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * kQScale;
    }
    if (const int rc = avcodec_open2(c, codec, nullptr); rc < 0) {
        Fail(error, std::string("the \"") + compressor.encoder + "\" encoder refuses " +
                        std::to_string(width) + "x" + std::to_string(height) + " at " + std::to_string(fps) +
                        " fps: " + AvError(rc));
        return Status::Unsupported;
    }
    AVFrame* f = impl->frame.get();
    f->format = pixels;
    f->width = width;
    f->height = height;
    if (av_frame_get_buffer(f, 0) < 0) {
        Fail(error, "out of memory for a video frame");
        return Status::NoMemory;
    }
    // The encoders' usual 4:2:0 input is made in one pass of our own; the library's scaler costs
    // several times as much on the recording threads.
    impl->ownYuv420 = pixels == AV_PIX_FMT_YUV420P && c->color_range != AVCOL_RANGE_JPEG;
    if (pixels != AV_PIX_FMT_BGR24 && !impl->ownYuv420) {
        impl->scaler.reset(sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, pixels, SWS_BICUBIC,
                                          nullptr, nullptr, nullptr));
        if (!impl->scaler) {
            Fail(error, "no pixel conversion for the \"" + std::string(compressor.encoder) + "\" encoder");
            return Status::Unsupported;
        }
    }
    impl->info = &compressor;
    m = std::move(impl);
    return Status::Ok;
}

bool VideoEncoder::Encode(const OverlaidFrame& frame, const PacketSink& sink, std::string* error) {
    if (!m->info || !frame.pixels) return Fail(error, "the video encoder is not open");
    const int h = m->height;
    ++g_framesEncoded;
    // Encoders take the top row first: our bottom-up rows read backwards, the overlay laid over
    // those it draws on.
    const auto rowBytes = static_cast<ptrdiff_t>(m->rowBytes);
    const BgrRows rows =
        m->overlaid.Lay(ConstBgrView{frame.pixels, m->width, h, rowBytes}.Flipped(), frame.overlay);
    if (m->jpeg) {
        std::span<const uint8_t> bytes;
        if (!m->jpeg->EncodeRows(rows, kJpegQuality, bytes, error)) return false;
        sink(bytes.data(), bytes.size(), true);
        return true;
    }
    if (m->msVideo1) {
        EncodeMsVideo1(rows, m->msVideo1Frame);
        sink(m->msVideo1Frame.data(), m->msVideo1Frame.size(), true);
        return true;
    }
    if (!m->ctx) {
        // Uncompressed frames are stored bottom row first, like our frames: copy only for padding
        // or an overlay.
        if (!rows.rows && m->dibRowBytes == m->rowBytes) {
            sink(frame.pixels, m->rowBytes * static_cast<size_t>(h), true);
            return true;
        }
        m->dib.assign(m->dibRowBytes * static_cast<size_t>(h), 0);
        for (int y = 0; y < h; ++y)
            std::memcpy(m->dib.data() + m->dibRowBytes * static_cast<size_t>(y), rows.Row(h - 1 - y),
                        m->rowBytes);
        sink(m->dib.data(), m->dib.size(), true);
        return true;
    }

    AVFrame* f = m->frame.get();
    if (const int rc = av_frame_make_writable(f); rc < 0) return Fail(error, "video frame: " + AvError(rc));
    if (m->ownYuv420) {
        BgrToYuv420(rows, Yuv420PlanesAt(f->data, f->linesize, m->width, h));
    } else if (m->scaler) {
        m->Scale(rows);
    } else {
        for (int y = 0; y < h; ++y)
            std::memcpy(f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0], rows.Row(y), m->rowBytes);
    }
    f->pts = m->pts++;
    if (const int rc = avcodec_send_frame(m->ctx.get(), f); rc < 0)
        return Fail(error, "video encoder refused a frame: " + AvError(rc));
    return m->Drain(sink, error);
}

bool VideoEncoder::Encode(const OverlaidFrame& frame, SharedPackets* shared, const PacketSink& sink,
                          std::string* error) {
    if (!shared || !FramesStandAlone()) return Encode(frame, sink, error);
    const SharedPackets::Bytes bytes =
        shared->GetOrMake({m->info, m->width, m->height}, [&]() -> SharedPackets::Bytes {
            auto made = std::make_shared<std::vector<uint8_t>>();
            const bool ok = Encode(
                frame, [&](const uint8_t* data, size_t size, bool) { made->assign(data, data + size); },
                error);
            return ok ? made : nullptr;
        });
    if (!bytes) return false;
    sink(bytes->data(), bytes->size(), true);
    return true;
}

bool VideoEncoder::Flush(const PacketSink& sink, std::string* error) {
    if (!m->ctx) return true;
    if (const int rc = avcodec_send_frame(m->ctx.get(), nullptr); rc < 0 && rc != AVERROR_EOF)
        return Fail(error, "video encoder: " + AvError(rc));
    return m->Drain(sink, error);
}

std::vector<uint8_t> VideoEncoder::FormatBlock() const {
    if (!m->info) return {};
    const AVCodecContext* c = m->ctx.get();
    const size_t extra = c && c->extradata ? static_cast<size_t>(c->extradata_size) : 0;
    std::vector<uint8_t> block(40 + extra + (extra & 1), 0);
    uint32_t bits = 24;
    if (m->msVideo1)
        bits = 16;
    else if (m->jpeg)
        bits = 24;
    else if (c && c->bits_per_coded_sample > 0)
        bits = static_cast<uint32_t>(c->bits_per_coded_sample);
    const size_t imageBytes =
        (Uncompressed() ? m->dibRowBytes : m->rowBytes) * static_cast<size_t>(m->height);
    PutLE32(&block[0], static_cast<uint32_t>(40 + extra));
    PutLE32(&block[4], static_cast<uint32_t>(m->width));
    PutLE32(&block[8], static_cast<uint32_t>(m->height));  // positive: bottom row first
    PutLE16(&block[12], 1);
    PutLE16(&block[14], static_cast<uint16_t>(bits));
    PutLE32(&block[16], m->info->compression);
    PutLE32(&block[20], static_cast<uint32_t>(imageBytes));
    if (extra) std::memcpy(&block[40], c->extradata, extra);
    return block;
}
