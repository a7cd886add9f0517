// A 320 x 240 picture (bottom row first, as frames are) into the 4:2:0 planes of the MPEG-4 encoder:
// ours in one pass (each form) against libswscale, which the encoder used before.
#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <random>
#include <vector>

#include "platform/media/BgrToYuv420.h"

namespace {
constexpr int kWidth = 320, kHeight = 240;

// The buffers both benchmarks below work on. The chroma planes are half size each way, so each
// takes a quarter of the luma: 320 x 240 / 4 = 19200 = 160 x 120 bytes.
struct Planes {
    std::vector<uint8_t> bgr = std::vector<uint8_t>(kWidth * kHeight * 3);
    std::vector<uint8_t> y = std::vector<uint8_t>(kWidth * kHeight),
                         u = std::vector<uint8_t>(kWidth * kHeight / 4),
                         v = std::vector<uint8_t>(kWidth * kHeight / 4);
    Planes() {
        // The fixed seed gives every run the same bytes, so the two converters are timed on an
        // identical picture.
        std::mt19937 rng(1);
        for (auto& b : bgr) b = static_cast<uint8_t>(rng());
    }
    // The last row in memory, which is the picture's top row: it starts 239 x 960 = 229440 bytes
    // in.
    const uint8_t* Top() const { return bgr.data() + (kHeight - 1) * kWidth * 3; }
};

void BM_BgrToYuv420(benchmark::State& state) {
    Planes p;
    const Yuv420Kernel& k = AvailableYuv420Kernels()[static_cast<size_t>(state.range(0))];
    state.SetLabel(k.name);
    for (auto _ : state) {
        // The view is flipped so that the planes come out top row first, although the frame is
        // stored from the bottom.
        BgrToYuv420(ConstBgrView{p.bgr.data(), kWidth, kHeight, kWidth * 3}.Flipped(),
                    {{p.y.data(), kWidth, kHeight, kWidth},
                     {p.u.data(), kWidth / 2, kHeight / 2, kWidth / 2},
                     {p.v.data(), kWidth / 2, kHeight / 2, kWidth / 2}},
                    &k);
        // Makes the compiler assume the planes are read, so it cannot drop the conversion's
        // writes.
        benchmark::ClobberMemory();
    }
}
// One run per kernel in the table; DenseRange includes its upper end, hence the - 1.
BENCHMARK(BM_BgrToYuv420)
    ->DenseRange(0, static_cast<int>(AvailableYuv420Kernels().size()) - 1)
    ->Unit(benchmark::kMicrosecond);

void BM_Libswscale(benchmark::State& state) {
    Planes p;
    SwsContext* sws = sws_getContext(kWidth, kHeight, AV_PIX_FMT_BGR24, kWidth, kHeight, AV_PIX_FMT_YUV420P,
                                     SWS_BICUBIC, nullptr, nullptr, nullptr);
    const uint8_t* src[4] = {p.Top(), nullptr, nullptr, nullptr};
    // Starting at the top row, the negative stride steps back through memory, so the scaler reads
    // the picture downwards.
    const int srcStride[4] = {-kWidth * 3, 0, 0, 0};
    uint8_t* dst[4] = {p.y.data(), p.u.data(), p.v.data(), nullptr};
    const int dstStride[4] = {kWidth, kWidth / 2, kWidth / 2, 0};
    for (auto _ : state) {
        sws_scale(sws, src, srcStride, 0, kHeight, dst, dstStride);
        benchmark::ClobberMemory();
    }
    sws_freeContext(sws);
}
BENCHMARK(BM_Libswscale)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
