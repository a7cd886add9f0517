// CPU time of recording 300 frames of 320 x 240 into an AVI file with Motion JPEG and with
// Microsoft Video 1: through our writer against the ffmpeg program compressing the same raw frames
// into the same codec, every frame a key frame (its process start included, as a user would run
// it). Microsoft Video 1 is our own encoder against libavcodec's there.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/recording/AviVfwWriter.h"
#include "platform/media/FourCC.h"

extern char** environ;

namespace {

constexpr int kW = 320, kH = 240, kFrames = 300;

// A moving pattern, bottom row first as our frames are stored.
const std::vector<std::vector<uint8_t>>& Frames() {
    static const auto frames = [] {
        std::vector<std::vector<uint8_t>> all;
        for (int i = 0; i < kFrames; ++i) {
            std::vector<uint8_t> f(size_t(kW) * kH * 3);
            for (int y = 0; y < kH; ++y) {
                uint8_t* row = f.data() + size_t(kH - 1 - y) * kW * 3;
                for (int x = 0; x < kW; ++x) {
                    const bool square = (x + 2 * i) % kW < 64 && y > 60 && y < 124;
                    row[3 * x] = uint8_t((x + i) * 255 / kW);
                    row[3 * x + 1] = uint8_t(y * 255 / kH);
                    row[3 * x + 2] = square ? 220 : uint8_t(30 + (x ^ y) % 16);
                }
            }
            all.push_back(std::move(f));
        }
        return all;
    }();
    return frames;
}

const std::string& WorkDir() {
    static const std::string dir = [] {
        char name[] = "/tmp/kv-avi-bench-XXXXXX";
        return std::string(mkdtemp(name) ? name : "/tmp");
    }();
    return dir;
}

// The same frames as one raw file, top row first as ffmpeg's bgr24 input expects.
const std::string& RawFile() {
    static const std::string path = [] {
        const std::string p = WorkDir() + "/frames.bgr24";
        FILE* f = std::fopen(p.c_str(), "wb");
        for (const auto& frame : Frames())
            for (int y = kH - 1; y >= 0; --y)
                std::fwrite(frame.data() + size_t(y) * kW * 3, 1, size_t(kW) * 3, f);
        std::fclose(f);
        return p;
    }();
    return path;
}

void BM_AviOurs(benchmark::State& state, const char* codec, uint32_t handler) {
    const auto& frames = Frames();
    const std::string file = WorkDir() + "/ours.avi";
    for (auto _ : state) {
        CAviVfwWriter writer;
        writer.SetFrameRate(10);
        writer.SetFrameSize(kW, kH);
        writer.SetFileName(file);
        writer.SetCodec(codec, handler);
        if (writer.Open() != 0) state.SkipWithError("open failed");
        for (const auto& frame : frames)
            if (writer.WriteFrame(frame.data()) != 0) state.SkipWithError("write failed");
        if (writer.Close() != 0) state.SkipWithError("close failed");
    }
    state.counters["frames"] = kFrames;
}
BENCHMARK_CAPTURE(BM_AviOurs, MJPG, "Motion JPEG", MakeFourCC("MJPG"))
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AviOurs, MSVC, "Microsoft Video 1", MakeFourCC("MSVC"))
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

double ChildrenCpuSeconds() {
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// ffmpeg with our encoder settings: one thread, every frame a key frame, the same quantiser.
void BM_AviFfmpeg(benchmark::State& state, std::vector<std::string> codecArgs) {
    std::vector<std::string> args = {"ffmpeg",   "-v",       "error",   "-nostdin", "-y",      "-f",
                                     "rawvideo", "-pix_fmt", "bgr24",   "-s",       "320x240", "-r",
                                     "10",       "-i",       RawFile(), "-threads", "1"};
    args.insert(args.end(), codecArgs.begin(), codecArgs.end());
    args.push_back(WorkDir() + "/ffmpeg.avi");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        const double before = ChildrenCpuSeconds();
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
        state.SetIterationTime(ChildrenCpuSeconds() - before);
    }
    state.counters["frames"] = kFrames;
}
BENCHMARK_CAPTURE(BM_AviFfmpeg, MJPG, {"-c:v", "mjpeg", "-q:v", "3", "-g", "1"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AviFfmpeg, MSVC, {"-c:v", "msvideo1", "-keyint_min", "0"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
