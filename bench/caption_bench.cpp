// A captioned 320 x 240 picture recorded with each compressor the recorder uses: the caption drawn
// on a copy of the captured frame (what a turned or marked picture still takes) against the
// captured frame compressed with the caption laid over the rows it draws on as they are read.
// Times one picture: the copy, the caption and the compression; then the caption's work alone; then
// a snapshot's caption with a painter made for it against a kept one.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>
#include <random>
#include <utility>

#include "core/CameraData.h"
#include "engine/motion/FrameCopy.h"
#include "engine/snapshot/Caption.h"
#include "platform/app/ProductFonts.h"
#include "platform/media/CompressorTable.h"
#include "platform/media/OverlaidRows.h"
#include "platform/media/PlaneView.h"
#include "platform/media/VideoEncoder.h"

namespace {
constexpr int kWidth = 320, kHeight = 240;
constexpr int64_t kNow = 1709622489;

const char* const kCompressors[] = {"MPEG-4 Video", "Microsoft Video 1", "Motion JPEG"};

struct Recording {
    Frame captured{kWidth, kHeight};
    CCameraData camera;  // the default caption: name, date and time
    CaptionPainter caption;
    VideoEncoder encoder;
    explicit Recording(benchmark::State& state) {
        std::mt19937 random(1);
        for (uint8_t& b : captured.data) b = static_cast<uint8_t>(random() & 0x3F);  // dark noise
        camera.m_strName = "Camera 1";
        camera.m_bShowName = camera.m_bShowDate = camera.m_bShowTime = 1;
        const CompressorInfo* compressor = FindCompressorByName(kCompressors[state.range(0)]);
        state.SetLabel(compressor->name);
        if (encoder.Open(*compressor, kWidth, kHeight, 10) != VideoEncoder::Status::Ok)
            state.SkipWithError("the compressor refuses the size");
    }
};

void BM_DrawnOnACopy(benchmark::State& state) {
    Recording r(state);
    Frame copy(kWidth, kHeight);
    for (auto _ : state) {
        CopyFrameTopDown(ViewOf(r.captured), ViewOf(copy));
        r.caption.Draw(copy, r.camera, kNow);
        r.encoder.Encode(copy.data.data(), [](const uint8_t*, size_t, bool) {});
    }
}
BENCHMARK(BM_DrawnOnACopy)->DenseRange(0, std::size(kCompressors) - 1);

void BM_LaidOverAsRead(benchmark::State& state) {
    Recording r(state);
    for (auto _ : state) {
        const auto overlay = r.caption.SharedOverlay({kWidth, kHeight}, r.camera, kNow);
        r.encoder.Encode({r.captured.data.data(), overlay.get()}, [](const uint8_t*, size_t, bool) {});
    }
}
BENCHMARK(BM_LaidOverAsRead)->DenseRange(0, std::size(kCompressors) - 1);

// The caption's share alone: the copy and drawing against laying it over the rows as they are read.
void BM_CaptionOnACopy(benchmark::State& state) {
    Recording r(state);
    Frame copy(kWidth, kHeight);
    for (auto _ : state) {
        CopyFrameTopDown(ViewOf(r.captured), ViewOf(copy));
        r.caption.Draw(copy, r.camera, kNow);
        benchmark::DoNotOptimize(copy.data.data());
    }
}
BENCHMARK(BM_CaptionOnACopy)->Arg(0);

void BM_CaptionLaidOverTheRows(benchmark::State& state) {
    Recording r(state);
    OverlaidRows rows;
    for (auto _ : state) {
        const auto overlay = r.caption.SharedOverlay({kWidth, kHeight}, r.camera, kNow);
        const BgrRows laid = rows.Lay(TopDownViewOf(std::as_const(r.captured)), overlay.get());
        benchmark::DoNotOptimize(laid.rows);
    }
    const auto overlay = r.caption.SharedOverlay({kWidth, kHeight}, r.camera, kNow);
    int drawn = 0, pixels = 0;
    for (const auto& [first, end] : overlay->spans) {
        drawn += first < end;
        pixels += end - first;
    }
    state.counters["rows"] = drawn;  // of the picture's, those the caption draws on
    state.counters["pixels"] = pixels;
}
BENCHMARK(BM_CaptionLaidOverTheRows)->Arg(0);

// A snapshot's or a published web picture's caption, one picture a second of one camera: drawn by
// a painter made for the picture, which makes its font's glyphs again every time, against the one
// painter the hub keeps.
struct Snapshot {
    QImage plain{kWidth, kHeight, QImage::Format_BGR888};
    CCameraData camera;
    Snapshot() {
        plain.fill(Qt::darkGray);
        camera.m_strName = "Camera 1";
        camera.m_bShowName = camera.m_bShowDate = camera.m_bShowTime = 1;
    }
};

void BM_SnapshotCaptionFreshPainter(benchmark::State& state) {
    Snapshot s;
    int64_t now = kNow;
    for (auto _ : state) {
        QImage shot = s.plain.copy();
        DrawCaption(shot, s.camera, now++);
        benchmark::DoNotOptimize(shot.constBits());
    }
}
BENCHMARK(BM_SnapshotCaptionFreshPainter);

void BM_SnapshotCaptionKeptPainter(benchmark::State& state) {
    Snapshot s;
    CaptionPainter kept;
    int64_t now = kNow;
    for (auto _ : state) {
        QImage shot = s.plain.copy();
        kept.Draw(shot, s.camera, now++);
        benchmark::DoNotOptimize(shot.constBits());
    }
}
BENCHMARK(BM_SnapshotCaptionKeptPainter);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // the caption's fonts need it
    InstallProductFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
