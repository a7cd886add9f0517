// Camera pictures (random samples) into 24-bit bottom-up frames, at the live size and at 1280 x 720:
// ours in one pass (each form, with and without the grays a capture keeps) against libswscale set up
// as the capture streams set it up before.
#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <random>
#include <string>
#include <vector>

#include "platform/media/YuvToBgr.h"

namespace {
// The range is kept apart from the pixel format: yuvj420p is plain YUV420P with fullRange set,
// which BM_Libswscale passes on through the colour space details.
struct Format {
    const char* name;
    YuvLayout layout;
    bool fullRange;
    AVPixelFormat format;
};
// The benchmarks pick rows here and in kSizes by index, so a row added to either table also needs
// its index in both ArgsProduct lists.
const Format kFormats[] = {
    {"yuv420p", YuvLayout::Planar420, false, AV_PIX_FMT_YUV420P},
    {"yuvj420p", YuvLayout::Planar420, true, AV_PIX_FMT_YUV420P},
    {"yuvj422p", YuvLayout::Planar422, true, AV_PIX_FMT_YUV422P},
    {"yuyv422", YuvLayout::Yuyv422, false, AV_PIX_FMT_YUYV422},
};
const std::pair<int, int> kSizes[] = {{320, 240}, {1280, 720}};

// One random picture in the chosen format and size, with room for the output. data points into
// this object's own planes, so a copy would still point at the source's buffers.
struct Pictures {
    const Format& format;
    int width, height;
    std::vector<uint8_t> planes[3];
    const uint8_t* data[3] = {};  // as the library's scaler takes them
    int stride[3] = {};
    YuvPicture picture;
    std::vector<uint8_t> bgr, gray;

    // width and height are declared before bgr and gray, so they are already set when the buffers
    // are sized from them.
    Pictures(const benchmark::State& state)
        : format(kFormats[state.range(0)]),
          width(kSizes[state.range(1)].first),
          height(kSizes[state.range(1)].second),
          bgr(static_cast<size_t>(width) * height * 3),
          gray(static_cast<size_t>(width) * height) {
        std::mt19937 rng(1);
        const int chromaWidth = width / 2;
        const int chromaHeight = format.layout == YuvLayout::Planar420 ? height / 2 : height;
        const bool packed = format.layout == YuvLayout::Yuyv422;
        for (int p = 0; p < (packed ? 1 : 3); ++p) {
            // A packed picture has one plane of 2 bytes a pixel: 320 x 240 takes 640 x 240 =
            // 153600 bytes. Planar 4:2:0 takes 76800 for luma and 19200 for each chroma plane;
            // 4:2:2 keeps the full height, so 38400 each.
            stride[p] = packed ? 2 * width : p == 0 ? width : chromaWidth;
            planes[p].resize(static_cast<size_t>(stride[p]) * (p == 0 ? height : chromaHeight));
            for (auto& b : planes[p]) b = static_cast<uint8_t>(rng());
            data[p] = planes[p].data();
        }
        picture = YuvPictureAt(data, stride, width, height, format.layout, format.fullRange);
    }
    uint8_t* Top() { return bgr.data() + static_cast<size_t>(height - 1) * width * 3; }
    std::string Label() const {
        return std::string(format.name) + " " + std::to_string(width) + "x" + std::to_string(height);
    }
};

// The four arguments are format, size, kernel and whether the grays are written too.
void BM_YuvToBgr(benchmark::State& state) {
    Pictures p(state);
    const YuvToBgrKernel& k = AvailableYuvToBgrKernels()[static_cast<size_t>(state.range(2))];
    const bool grays = state.range(3) != 0;
    state.SetLabel(p.Label() + " " + k.name + (grays ? " with grays" : ""));
    // Both outputs are flipped to be stored bottom row first; an empty GrayView stands for no
    // grays.
    const BgrOutRows out{BgrView{p.bgr.data(), p.width, p.height, p.width * 3}.Flipped(),
                         grays ? GrayView{p.gray.data(), p.width, p.height, p.width}.Flipped() : GrayView{}};
    for (auto _ : state) {
        YuvToBgr(p.picture, out, &k);
        benchmark::ClobberMemory();
    }
}
// Each kernel gets 4 x 2 x 2 = 16 runs. CreateDenseRange includes its limit, hence the - 1.
BENCHMARK(BM_YuvToBgr)
    ->ArgsProduct({{0, 1, 2, 3},
                   {0, 1},
                   benchmark::CreateDenseRange(0, static_cast<int>(AvailableYuvToBgrKernels().size()) - 1, 1),
                   {0, 1}})
    ->Unit(benchmark::kMicrosecond);

void BM_Libswscale(benchmark::State& state) {
    Pictures p(state);
    state.SetLabel(p.Label() + " libswscale");
    SwsContext* sws = sws_getContext(p.width, p.height, p.format.format, p.width, p.height, AV_PIX_FMT_BGR24,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
    const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
    // The source range follows the format and the output is full range. Brightness 0 with contrast
    // and saturation 1 << 16, which is 1.0 in 16.16 fixed point, leaves the picture unadjusted.
    sws_setColorspaceDetails(sws, coefficients, p.format.fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16,
                             1 << 16);
    uint8_t* dst[4] = {p.Top(), nullptr, nullptr, nullptr};
    // The negative stride writes from the top row back towards the start of bgr, giving a
    // bottom-up frame.
    const int dstStride[4] = {-p.width * 3, 0, 0, 0};
    for (auto _ : state) {
        sws_scale(sws, p.data, p.stride, 0, p.height, dst, dstStride);
        benchmark::ClobberMemory();
    }
    // The context is made before the timed loop and freed after it, so only the scaling itself is
    // measured.
    sws_freeContext(sws);
}
BENCHMARK(BM_Libswscale)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
