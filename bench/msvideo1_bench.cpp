// Microsoft Video 1 compression of 320 x 240 frames: our encoder against libavcodec's msvideo1
// encoder fed as recordings fed it before (RGB555 through libswscale), on the same frames: the
// test-pattern camera's moving picture and, when KV_BENCH_PICTURE names a picture file, that
// natural picture. Each run reports CPU time a frame, bytes a frame and the PSNR of libavcodec's
// decoding of the frames against their source.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/AvOwners.h"
#include "platform/media/CaptureStream.h"
#include "platform/media/MsVideo1Encoder.h"
#include "tests/platform/media/LibavMsVideo1Decoder.h"

namespace {

constexpr int kW = 320, kH = 240, kPatternFrames = 20;

std::vector<Frame> ReadFrames(const std::string& graph, int count) {
    CaptureSource source;
    source.format = "lavfi";
    source.url = graph;
    std::vector<Frame> frames;
    auto stream = CaptureStream::Open(source, kW, kH, nullptr);
    Frame frame;
    while (stream && static_cast<int>(frames.size()) < count) {
        const CaptureStream::Read read = stream->ReadFrame(frame);
        if (read == CaptureStream::Read::Ended) break;
        if (read == CaptureStream::Read::Picture) frames.push_back(frame);
    }
    return frames;
}

// The test-pattern camera's picture, moving, as the record benchmarks see it.
const std::vector<Frame>& PatternFrames() {
    static const auto frames = ReadFrames("testsrc2=size=320x240:rate=10", kPatternFrames);
    return frames;
}

// A natural picture, when one is named; else none.
const std::vector<Frame>& NaturalFrames() {
    static const auto frames = [] {
        const char* path = std::getenv("KV_BENCH_PICTURE");
        if (!path || !*path) return std::vector<Frame>{};
        return ReadFrames(std::string("movie='") + path + "',scale=320:240", 1);
    }();
    return frames;
}

const std::vector<Frame>& FramesOf(const std::string& picture) {
    return picture == "pattern" ? PatternFrames() : NaturalFrames();
}

// libavcodec's encoder as recordings used it: every frame a key frame, RGB555 converted with bicubic
// libswscale from our bottom-up rows.
class LibavMsVideo1Encoder {
public:
    LibavMsVideo1Encoder() {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MSVIDEO1);
        if (!codec) return;
        m_ctx.reset(avcodec_alloc_context3(codec));
        m_frame.reset(av_frame_alloc());
        m_packet.reset(av_packet_alloc());
        AVCodecContext* c = m_ctx.get();
        c->width = kW;
        c->height = kH;
        c->pix_fmt = AV_PIX_FMT_RGB555;
        c->time_base = AVRational{1, 10};
        c->gop_size = 1;
        c->keyint_min = 0;  // this encoder counts frames since its last key frame against it
        c->thread_count = 1;
        if (avcodec_open2(c, codec, nullptr) < 0) return;
        m_frame->format = AV_PIX_FMT_RGB555;
        m_frame->width = kW;
        m_frame->height = kH;
        if (av_frame_get_buffer(m_frame.get(), 0) < 0) return;
        m_scaler.reset(sws_getContext(kW, kH, AV_PIX_FMT_BGR24, kW, kH, AV_PIX_FMT_RGB555, SWS_BICUBIC,
                                      nullptr, nullptr, nullptr));
        m_ok = m_scaler != nullptr;
    }
    bool Ok() const { return m_ok; }

    bool Encode(const Frame& frame, std::vector<uint8_t>& out) {
        if (av_frame_make_writable(m_frame.get()) < 0) return false;
        const uint8_t* src[4] = {frame.TopRow(0), nullptr, nullptr, nullptr};
        const int srcStride[4] = {-frame.stride, 0, 0, 0};
        sws_scale(m_scaler.get(), src, srcStride, 0, kH, m_frame->data, m_frame->linesize);
        m_frame->pts = m_pts++;
        if (avcodec_send_frame(m_ctx.get(), m_frame.get()) < 0 ||
            avcodec_receive_packet(m_ctx.get(), m_packet.get()) < 0)
            return false;
        out.assign(m_packet->data, m_packet->data + m_packet->size);
        av_packet_unref(m_packet.get());
        return true;
    }

private:
    AvCodecContextPtr m_ctx;
    AvFramePtr m_frame;
    AvPacketPtr m_packet;
    SwsContextPtr m_scaler;
    int64_t m_pts = 0;
    bool m_ok = false;
};

// Bytes a frame and PSNR over all `frames`, each compressed by `encode`.
template <typename Encode>
void ReportQuality(benchmark::State& state, const std::vector<Frame>& frames, Encode encode) {
    LibavMsVideo1Decoder decoder(kW, kH);
    double bytes = 0, psnr = 0;
    std::vector<uint8_t> packet, decoded;
    for (const Frame& f : frames) {
        if (!encode(f, packet) || !decoder.Decode(packet, decoded)) {
            state.SkipWithError("a frame did not survive compression and decoding");
            return;
        }
        bytes += double(packet.size());
        psnr += CodedAreaPsnr(f.data.data(), size_t(f.stride), decoded, kW, kH);
    }
    state.counters["bytes"] = bytes / double(frames.size());
    state.counters["psnr"] = psnr / double(frames.size());
}

void BM_MsVideo1Ours(benchmark::State& state, std::string picture) {
    const auto& frames = FramesOf(picture);
    if (frames.empty()) {
        state.SkipWithError("no frames (a natural picture needs KV_BENCH_PICTURE)");
        return;
    }
    std::vector<uint8_t> out;
    size_t next = 0;
    for (auto _ : state) {
        const Frame& f = frames[next++ % frames.size()];
        EncodeMsVideo1(f.data.data(), kW, kH, size_t(f.stride), out);
        benchmark::DoNotOptimize(out.data());
    }
    ReportQuality(state, frames, [&](const Frame& f, std::vector<uint8_t>& packet) {
        EncodeMsVideo1(f.data.data(), kW, kH, size_t(f.stride), packet);
        return true;
    });
}

void BM_MsVideo1Libavcodec(benchmark::State& state, std::string picture) {
    const auto& frames = FramesOf(picture);
    LibavMsVideo1Encoder encoder;
    if (frames.empty() || !encoder.Ok()) {
        state.SkipWithError("no frames (a natural picture needs KV_BENCH_PICTURE) or no encoder");
        return;
    }
    std::vector<uint8_t> out;
    size_t next = 0;
    for (auto _ : state) {
        if (!encoder.Encode(frames[next++ % frames.size()], out)) state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(out.data());
    }
    ReportQuality(state, frames,
                  [&](const Frame& f, std::vector<uint8_t>& packet) { return encoder.Encode(f, packet); });
}

BENCHMARK_CAPTURE(BM_MsVideo1Ours, pattern, std::string("pattern"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MsVideo1Libavcodec, pattern, std::string("pattern"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MsVideo1Ours, natural, std::string("natural"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MsVideo1Libavcodec, natural, std::string("natural"))->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
