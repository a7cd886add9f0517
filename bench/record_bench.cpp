// Manual recording of 16 test-pattern cameras (320 x 240, or the size KELVANE_TEST_CAMERAS_SIZE
// names) for 20 s with Microsoft Video 1 and with Motion JPEG, through the recorder the hub uses:
// the display timer keeps every device's frame current, the record timer takes them and the encode
// workers write them; with the cache, every camera also records a cache segment that the main
// thread ends and starts again every second, as the UI thread does. Reports the CPU share of one
// core (the whole process and the record step alone), the record step's page faults after the
// first seconds (goal 0), the frames dropped: frames the recorded time asks for minus frames found
// in the files; pictures repeated to make up for late record steps (goal 0); and with the cache the
// longest the main thread spent on one rotation (goal under 100 ms).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>

#include "engine/capture/CaptureDeviceTable.h"
#include "engine/capture/CaptureGraph.h"
#include "engine/capture/DeviceFrames.h"
#include "engine/recording/Recorder.h"
#include "platform/app/Clock.h"
#include "platform/app/PeriodicThread.h"
#include "platform/media/AviReader.h"
#include "platform/media/FourCC.h"

namespace fs = std::filesystem;

namespace {

using Clock = BootClock;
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
    Cameras& cams = TheCameras();
    if (!cams.ok) {
        state.SkipWithError("test cameras not available");
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("kv-record-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);

    const bool cache = state.range(1) == 1;
    const int width = cams.frames[0].Width(), height = cams.frames[0].Height();
    const std::string label = std::string(mjpg ? "MJPG" : "MSVC") + (cache ? "+cache" : "");
    state.SetLabel(label);
    double processShare = 0, threadShare = 0, expected = 0, inFiles = 0, dropped = 0, longestRotation = 0;
    long steadyFaults = 0;
    RecordCounters counters;
    for (auto _ : state) {
        CRecorder recorder;
        recorder.SetFrameReader(
            [&](int device) { return cams.frames[static_cast<size_t>(device)].LatestShared(); });
        std::atomic<int> failures{0};
        recorder.SetFailureSink([&](int, RecordPurpose, uint64_t, bool) { ++failures; });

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
            begun[s] = Clock::now();
            std::shared_future<int> opening;
            recorder.OpenAndBegin(RecordPurpose::Manual, s, cams.frames[s].Width(), cams.frames[s].Height(),
                                  10, &opening);
            if (opening.get() != 0) {
                state.SkipWithError(("cannot open: " + w.GetStatus()).c_str());
                return;
            }
        }

        // The cache segments, ended and begun again each second like the UI thread's rotation.
        int segment = 0;
        auto SegmentName = [&](int s, int n) {
            return (dir / ("cache-" + std::to_string(s + 1) + "-" + std::to_string(n) + ".avi")).string();
        };
        auto beginSegments = [&] {
            for (int s = 0; s < kCameras; ++s) {
                CAviVfwWriter& w = recorder.Writer(RecordPurpose::Cache, s);
                w.SetFrameRate(10);
                w.SetFrameSize(width, height);
                w.SetFileName(SegmentName(s, segment));
                w.SetCodec("Motion JPEG", MakeFourCC("MJPG"));
                recorder.OpenAndBegin(RecordPurpose::Cache, s, width, height, 10);  // created off this thread
                // The newest few are kept, as the cache keeps the seconds a clip may want.
                if (segment >= 4) fs::remove(SegmentName(s, segment - 4));
            }
            ++segment;
        };
        if (cache) beginSegments();

        std::atomic<double> recordCpu{0};
        std::atomic<long> faults{0};
        PeriodicThread recordTimer;
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        const Clock::time_point start = Clock::now();
        const Clock::time_point steady = start + std::chrono::seconds(3);
        recordTimer.Start("record timer", std::chrono::milliseconds(100), [&] {
            rusage r0{}, r1{};
            getrusage(RUSAGE_THREAD, &r0);
            const double t0 = ThreadCpuSeconds();
            recorder.RecordAllCameras();
            recordCpu = recordCpu + (ThreadCpuSeconds() - t0);
            getrusage(RUSAGE_THREAD, &r1);
            if (Clock::now() > steady)
                faults += (r1.ru_minflt - r0.ru_minflt) + (r1.ru_majflt - r0.ru_majflt);
        });
        for (auto next = start + std::chrono::seconds(1); next < start + kRun;
             next += std::chrono::seconds(1)) {
            std::this_thread::sleep_until(next);
            if (!cache) continue;
            const Clock::time_point t0 = Clock::now();
            for (int s = 0; s < kCameras; ++s) recorder.End(RecordPurpose::Cache, s);
            beginSegments();
            longestRotation =
                std::max(longestRotation, std::chrono::duration<double>(Clock::now() - t0).count());
        }
        std::this_thread::sleep_until(start + kRun);
        for (int s = 0; s < kCameras && cache; ++s) recorder.End(RecordPurpose::Cache, s);
        // Each recording's time ends where its End begins (End adds the frames owed up to then).
        std::array<Clock::time_point, kCameras> ending;
        for (int s = 0; s < kCameras; ++s) {
            ending[s] = Clock::now();
            recorder.End(RecordPurpose::Manual, s);
        }
        recordTimer.Stop();
        recorder.Flush();  // the files are finished off the main thread
        const Clock::time_point ended = Clock::now();
        getrusage(RUSAGE_SELF, &after);

        const double wall = std::chrono::duration<double>(ended - start).count();
        state.SetIterationTime(wall);
        processShare = (CpuSeconds(after) - CpuSeconds(before)) / wall;
        threadShare = recordCpu / wall;
        steadyFaults = faults;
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
    state.counters["record_step_faults"] = static_cast<double>(steadyFaults);
    std::printf(
        "%s: 16 cameras %dx%d, %.0f s: %.1f %% of a core (record step %.2f %%, %ld page faults after 3 s, "
        "goal 0), frames expected %.0f, in files %.0f, dropped %.0f (goal 0), repeated for late steps %lld "
        "(goal 0)",
        label.c_str(), width, height, std::chrono::duration<double>(kRun).count(), 100 * processShare,
        100 * threadShare, steadyFaults, expected, inFiles, dropped,
        static_cast<long long>(counters.repeated));
    if (cache) std::printf(", longest cache rotation %.0f ms (goal < 100)", 1000 * longestRotation);
    std::printf("\n");
    std::fflush(stdout);
}
// Codec (0 MSVC, 1 MJPG), cache segments (0, 1).
BENCHMARK(BM_Record16TestCameras)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
