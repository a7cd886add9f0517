// CPU cost of live capture: 16 test-pattern cameras (320 x 240, 10 pictures a second) captured,
// decoded and converted to 24-bit frames for 10 s, each grabbed ten times a second as the display
// does, against ffmpeg turning the same 16 sources into raw bgr24 for 10 s. Shares are of one core,
// both measured steady: over the 10 s after a warm-up, never over a program's start-up.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/capture/CaptureDeviceTable.h"
#include "engine/capture/CaptureGraph.h"
#include "platform/app/Clock.h"

extern char** environ;

namespace {

using Clock = BootClock;
constexpr int kCameras = 16;
constexpr auto kRun = std::chrono::seconds(10);
constexpr auto kWarmUp = std::chrono::seconds(3);
const char kSource[] = "testsrc2=size=320x240:rate=10";

double g_oursShare = 0, g_ffmpegShare = 0;

double Seconds(const timeval& tv) {
    return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6;
}
double CpuSeconds(const rusage& r) {
    return Seconds(r.ru_utime) + Seconds(r.ru_stime);
}
// The CPU time a running process has used so far (user and system); -1 when it cannot be read.
double ProcessCpuSeconds(pid_t pid) {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f) return -1;
    char buf[1024] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    const char* fields = std::strrchr(buf, ')');  // the name may hold spaces
    if (n == 0 || !fields) return -1;
    unsigned long utime = 0, stime = 0;
    // After the name: state, then fields 4..13, then utime (14) and stime (15).
    if (std::sscanf(fields + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return -1;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void BM_Capture16TestCameras(benchmark::State& state) {
    setenv("KELVANE_TEST_CAMERAS", std::to_string(kCameras).c_str(), 1);
    CaptureDeviceTable table;
    if (EnumerateCaptureDevices(table, true) < kCameras) {
        state.SkipWithError("test cameras not listed");
        return;
    }
    std::array<CCaptureGraph, kCameras> graphs;
    std::vector<Frame> frames;
    for (int i = 0; i < kCameras; ++i) {
        // The test cameras are the last entries.
        const CaptureDeviceInfo& d = table[kMaxCaptureDevices - kCameras + i];
        graphs[i].SetDeviceName(d.displayName);
        if (graphs[i].Start(d.path) != 1) {
            state.SkipWithError("start failed");
            return;
        }
        frames.emplace_back(graphs[i].Width(), graphs[i].Height());
    }
    int64_t grabbed = 0;
    // Warm-up: every camera delivering, every buffer made.
    for (Clock::time_point tick = Clock::now(), end = tick + kWarmUp; tick < end;
         tick += std::chrono::milliseconds(100)) {
        std::this_thread::sleep_until(tick);
        for (int i = 0; i < kCameras; ++i) graphs[i].GrabFrame(frames[i], 0);
    }
    for (auto _ : state) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        const Clock::time_point start = Clock::now();
        for (Clock::time_point tick = start; tick < start + kRun; tick += std::chrono::milliseconds(100)) {
            std::this_thread::sleep_until(tick);
            for (int i = 0; i < kCameras; ++i) grabbed += graphs[i].GrabFrame(frames[i], 0);
        }
        getrusage(RUSAGE_SELF, &after);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(wall);
        g_oursShare = (CpuSeconds(after) - CpuSeconds(before)) / wall;
    }
    for (auto& g : graphs) g.Stop();
    state.counters["core_share"] = g_oursShare;
    state.counters["grabs"] = static_cast<double>(grabbed);
}
BENCHMARK(BM_Capture16TestCameras)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_FfmpegSameSources(benchmark::State& state) {
    std::vector<std::string> args = {"ffmpeg", "-v", "error", "-nostdin"};
    // Long enough to measure kRun after the warm-up; stopped once measured.
    const std::string seconds =
        std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kWarmUp + kRun).count() + 10);
    for (int i = 0; i < kCameras; ++i) {
        for (const char* a : {"-re", "-t"}) args.push_back(a);
        args.push_back(seconds);
        for (const char* a : {"-f", "lavfi", "-i"}) args.push_back(a);
        args.push_back(kSource);
    }
    for (int i = 0; i < kCameras; ++i) {
        for (const char* a : {"-map"}) args.push_back(a);
        args.push_back(std::to_string(i) + ":v");
        for (const char* a : {"-f", "rawvideo", "-pix_fmt", "bgr24", "-y", "/dev/null"}) args.push_back(a);
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("ffmpeg not found");
            return;
        }
        std::this_thread::sleep_for(kWarmUp);
        const double cpu0 = ProcessCpuSeconds(pid);
        const Clock::time_point start = Clock::now();
        std::this_thread::sleep_for(kRun);
        const double cpu1 = ProcessCpuSeconds(pid);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(wall);
        const bool running = ::waitpid(pid, nullptr, WNOHANG) == 0;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        if (!running || cpu0 < 0 || cpu1 < 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        g_ffmpegShare = (cpu1 - cpu0) / wall;
    }
    state.counters["core_share"] = g_ffmpegShare;
}
BENCHMARK(BM_FfmpegSameSources)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_oursShare > 0 && g_ffmpegShare > 0) {
        std::printf(
            "capture of 16 test cameras: %.1f %% of a core; ffmpeg on the same sources: %.1f %%; ratio "
            "%.2f\n",
            100 * g_oursShare, 100 * g_ffmpegShare, g_oursShare / g_ffmpegShare);
    }
    return 0;
}
