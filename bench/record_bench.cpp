// Manual recording of 16 test-pattern cameras (320 x 240) for 20 s with Microsoft Video 1 and with
// Motion JPEG, through the recorder the hub uses: the display timer keeps every device's frame
// current, the record timer takes them and the encode workers write them. Reports the CPU share of
// one core (the whole process and the record step alone) and the frames dropped: frames the
// recorded time asks for minus frames found in the files. Pictures repeated to make up for late
// record steps are counted apart (goal 0).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/capture/CaptureDeviceTable.h"
#include "engine/capture/CaptureGraph.h"
#include "engine/capture/DeviceFrames.h"
#include "engine/recording/Recorder.h"
#include "platform/app/PeriodicThread.h"
#include "platform/media/AviReader.h"
#include "platform/media/FourCC.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCameras = 16;
constexpr auto kRun = std::chrono::seconds(20);

double CpuSeconds(const rusage& r) {
    auto s = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6; };
    return s(r.ru_utime) + s(r.ru_stime);
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// The 16 cameras, capturing from the start to the end of the program, and the display timer.
struct Cameras {
    std::array<CCaptureGraph, kCameras> graphs;
    std::array<DeviceFrames, kCameras> frames;
    PeriodicThread viewTimer;
    bool ok = false;

    Cameras() {
        setenv("KELVANE_TEST_CAMERAS", std::to_string(kCameras).c_str(), 1);
        CaptureDeviceTable table;
        if (EnumerateCaptureDevices(table, true) < kCameras) return;
        for (int i = 0; i < kCameras; ++i) {
            const CaptureDeviceInfo& d =
                table[kMaxCaptureDevices - kCameras + i];  // the test cameras come last
            if (graphs[i].Start(d.path) != 1) return;
            frames[i].Allocate(graphs[i].Width(), graphs[i].Height());
        }
        viewTimer.Start("view timer", std::chrono::milliseconds(100), [this] {
            for (int i = 0; i < kCameras; ++i) frames[i].Grab(graphs[i], 0);
        });
        ok = true;
    }
};

Cameras& TheCameras() {
    static Cameras cameras;
    return cameras;
}

void BM_Record16TestCameras(benchmark::State& state) {
    const bool mjpg = state.range(0) == 1;
    state.SetLabel(mjpg ? "MJPG" : "MSVC");
    Cameras& cams = TheCameras();
    if (!cams.ok) {
        state.SkipWithError("test cameras not available");
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("kv-record-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);

    double processShare = 0, threadShare = 0, expected = 0, inFiles = 0, dropped = 0;
    RecordCounters counters;
    for (auto _ : state) {
        CRecorder recorder;
        recorder.SetFrameReader([&](int device, const std::function<void(const Frame&)>& read) {
            cams.frames[static_cast<size_t>(device)].WithFrames(
                [&](const Frame& latest, const Frame&) { read(latest); });
        });
        std::atomic<int> failures{0};
        recorder.SetFailureSink([&](int, RecordPurpose, uint64_t) { ++failures; });

        std::array<Clock::time_point, kCameras> begun;
        for (int s = 0; s < kCameras; ++s) {
            CAviVfwWriter& w = recorder.Writer(RecordPurpose::Manual, s);
            w.SetFrameRate(10);
            w.SetFrameSize(cams.frames[s].Width(), cams.frames[s].Height());
            w.SetFileName((dir / (std::to_string(s + 1) + ".avi")).string());
            w.SetCodec(mjpg ? "Motion JPEG" : "Microsoft Video 1",
                       mjpg ? MakeFourCC("MJPG") : MakeFourCC("MSVC"));
            RecordSource source;
            source.device = s;
            source.live = true;
            recorder.SetSource(s, source);
            if (w.Open() != 0) {
                state.SkipWithError(("cannot open: " + w.GetStatus()).c_str());
                return;
            }
            begun[s] = Clock::now();
            recorder.Begin(RecordPurpose::Manual, s, cams.frames[s].Width(), cams.frames[s].Height(), 10);
        }

        std::atomic<double> recordCpu{0};
        PeriodicThread recordTimer;
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        const Clock::time_point start = Clock::now();
        recordTimer.Start("record timer", std::chrono::milliseconds(100), [&] {
            const double t0 = ThreadCpuSeconds();
            recorder.RecordAllCameras();
            recordCpu = recordCpu + (ThreadCpuSeconds() - t0);
        });
        std::this_thread::sleep_for(kRun);
        // Each recording's time ends where its End begins (End adds the frames owed up to then).
        std::array<Clock::time_point, kCameras> ending;
        for (int s = 0; s < kCameras; ++s) {
            ending[s] = Clock::now();
            recorder.End(RecordPurpose::Manual, s);
        }
        recordTimer.Stop();
        const Clock::time_point ended = Clock::now();
        getrusage(RUSAGE_SELF, &after);

        const double wall = std::chrono::duration<double>(ended - start).count();
        state.SetIterationTime(wall);
        processShare = (CpuSeconds(after) - CpuSeconds(before)) / wall;
        threadShare = recordCpu / wall;
        counters = recorder.Counters();
        for (int s = 0; s < kCameras; ++s) {
            // A recording of d seconds holds its length in frames, rounded to the nearest period.
            const double due =
                std::max(1.0, std::round(10 * std::chrono::duration<double>(ending[s] - begun[s]).count()));
            AviReader reader;
            const double found =
                reader.Open((dir / (std::to_string(s + 1) + ".avi")).string()) ? reader.Index().size() : 0;
            expected += due;
            inFiles += found;
            dropped += std::max(0.0, due - found);
        }
        if (failures > 0) state.SkipWithError("a recording failed");
    }
    fs::remove_all(dir);
    state.counters["core_share"] = processShare;
    state.counters["record_thread_share"] = threadShare;
    state.counters["frames_expected"] = expected;
    state.counters["frames_in_files"] = inFiles;
    state.counters["frames_dropped"] = dropped;
    state.counters["frames_repeated"] = static_cast<double>(counters.repeated);
    std::printf(
        "%s: 16 cameras, %.0f s: %.1f %% of a core (record step %.1f %%), frames expected %.0f, in files "
        "%.0f, dropped %.0f (goal 0), repeated for late steps %lld (goal 0)\n",
        mjpg ? "MJPG" : "MSVC", std::chrono::duration<double>(kRun).count(), 100 * processShare,
        100 * threadShare, expected, inFiles, dropped, static_cast<long long>(counters.repeated));
}
BENCHMARK(BM_Record16TestCameras)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
