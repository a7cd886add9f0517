// JPEG compression of one 640 x 480 frame at snapshot quality: through our encoder against a bare
// tjCompress2 call with the same handle reuse, buffer, flags and picture. Goal: ratio under 1.05.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/media/Frame.h"
#include "platform/media/Jpeg.h"

namespace {

constexpr int kW = 640, kH = 480, kQuality = 100;

// Gradients, a bright block and some sensor noise: closer to a camera picture than a flat test card.
const Frame& Picture() {
    static const Frame frame = [] {
        Frame f(kW, kH);
        std::mt19937 rng(3);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint8_t* p = f.TopRow(y) + 3 * x;
                const int noise = int(rng() % 9) - 4;
                const bool block = x > 200 && x < 380 && y > 120 && y < 300;
                p[0] = uint8_t(std::clamp(x * 255 / kW + noise, 0, 255));
                p[1] = uint8_t(std::clamp(y * 255 / kH + noise, 0, 255));
                p[2] = uint8_t(block ? 230 : std::clamp(40 + noise, 0, 255));
            }
        return f;
    }();
    return frame;
}

void BM_JpegEncodeOurs(benchmark::State& state) {
    const Frame& frame = Picture();
    JpegEncoder encoder;
    std::vector<uint8_t> out;
    for (auto _ : state) {
        if (!encoder.Encode(frame, kQuality, out)) state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(out.size());
}
BENCHMARK(BM_JpegEncodeOurs)->Unit(benchmark::kMicrosecond);

void BM_JpegEncodeBareTurbo(benchmark::State& state) {
    const Frame& frame = Picture();
    tjhandle handle = tjInitCompress();
    unsigned long capacity = tjBufSize(kW, kH, TJSAMP_420);
    unsigned char* buf = tjAlloc(int(capacity));
    unsigned long size = 0;
    for (auto _ : state) {
        size = capacity;
        if (tjCompress2(handle, frame.data.data(), kW, frame.stride, kH, TJPF_BGR, &buf, &size, TJSAMP_420,
                        kQuality, TJFLAG_BOTTOMUP | TJFLAG_NOREALLOC) != 0)
            state.SkipWithError("tjCompress2 failed");
        benchmark::DoNotOptimize(buf);
    }
    state.counters["bytes"] = double(size);
    tjFree(buf);
    tjDestroy(handle);
}
BENCHMARK(BM_JpegEncodeBareTurbo)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
