// Motion level of one 640 x 480 frame pair: ours, the same steps in OpenCV (gray, absolute
// difference, threshold, 3 x 3 erosion, count), and a plain copy of both frames as the floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/motion/GrayPlane.h"
#include "engine/motion/ImageOps.h"
#include "engine/motion/MotionLevel.h"
#include "platform/media/Frame.h"

#ifdef KV_WITH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {
constexpr int kWidth = 640, kHeight = 480;

// A noisy scene and the same scene with a few blocks moved into it.
struct FramePair {
    Frame previous{kWidth, kHeight};
    Frame latest{kWidth, kHeight};
    FramePair() {
        std::mt19937 rng(1);
        for (auto& b : previous.data) b = static_cast<uint8_t>(rng());
        latest = previous;
        for (int i = 0; i < 20; ++i) {
            const int x0 = rng() % (kWidth - 40), y0 = rng() % (kHeight - 40);
            for (int y = y0; y < y0 + 40; ++y)
                std::memset(latest.StoredRow(y) + 3 * x0, rng() & 0xff, 3 * 40);
        }
    }
};
const FramePair& Pair() {
    static const FramePair pair;
    return pair;
}

void BM_MotionLevelOurs(benchmark::State& state) {
    const FramePair& p = Pair();
    std::vector<uint64_t> scratch;
    for (auto _ : state)
        benchmark::DoNotOptimize(MotionLevelPercent(ViewOf(p.latest), ViewOf(p.previous), scratch));
}
BENCHMARK(BM_MotionLevelOurs)->Unit(benchmark::kMicrosecond);

// The live comparison: the latest picture against the grays kept of the reference.
void BM_MotionLevelAgainstGrays(benchmark::State& state) {
    const FramePair& p = Pair();
    GrayPlane previous, latest;
    previous.Reset(kWidth, kHeight);
    latest.Reset(kWidth, kHeight);
    RgbToGray(previous.View(), ViewOf(p.previous));
    std::vector<uint64_t> scratch;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            MotionLevelPercent(ViewOf(p.latest), previous.View(), latest.View(), scratch));
}
BENCHMARK(BM_MotionLevelAgainstGrays)->Unit(benchmark::kMicrosecond);

// The live comparison of a captured picture, which brings its grays: grays against grays.
void BM_MotionLevelOfKeptGrays(benchmark::State& state) {
    const FramePair& p = Pair();
    GrayPlane previous, latest;
    for (GrayPlane* g : {&previous, &latest}) g->Reset(kWidth, kHeight);
    RgbToGray(previous.View(), ViewOf(p.previous));
    RgbToGray(latest.View(), ViewOf(p.latest));
    std::vector<uint64_t> scratch;
    for (auto _ : state)
        benchmark::DoNotOptimize(MotionLevelOfGrays(latest.View(), previous.View(), scratch));
}
BENCHMARK(BM_MotionLevelOfKeptGrays)->Unit(benchmark::kMicrosecond);

void BM_CopyBothFrames(benchmark::State& state) {
    const FramePair& p = Pair();
    std::vector<uint8_t> out(p.latest.data.size() + p.previous.data.size());
    for (auto _ : state) {
        std::memcpy(out.data(), p.latest.data.data(), p.latest.data.size());
        std::memcpy(out.data() + p.latest.data.size(), p.previous.data.data(), p.previous.data.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyBothFrames)->Unit(benchmark::kMicrosecond);

#ifdef KV_WITH_OPENCV
// Argument: OpenCV's worker threads (0: its default).
void BM_MotionLevelOpenCV(benchmark::State& state) {
    const FramePair& p = Pair();
    const int threadsBefore = cv::getNumThreads();
    if (state.range(0) > 0) cv::setNumThreads(static_cast<int>(state.range(0)));
    const cv::Mat latest(kHeight, kWidth, CV_8UC3, const_cast<uint8_t*>(p.latest.data.data()));
    const cv::Mat previous(kHeight, kWidth, CV_8UC3, const_cast<uint8_t*>(p.previous.data.data()));
    cv::Mat grayLatest, grayPrevious, diff, mask, eroded;
    for (auto _ : state) {
        cv::cvtColor(previous, grayPrevious, cv::COLOR_BGR2GRAY);
        cv::cvtColor(latest, grayLatest, cv::COLOR_BGR2GRAY);
        cv::absdiff(grayLatest, grayPrevious, diff);
        cv::threshold(diff, mask, 14, 255, cv::THRESH_BINARY);
        cv::erode(mask, eroded, cv::Mat());
        const int changed = cv::countNonZero(eroded);
        benchmark::DoNotOptimize(changed * 100.0 / (kWidth * kHeight));
    }
    cv::setNumThreads(threadsBefore);
}
BENCHMARK(BM_MotionLevelOpenCV)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
#endif
}  // namespace

BENCHMARK_MAIN();
