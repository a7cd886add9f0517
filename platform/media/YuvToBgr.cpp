/*
 * Turns a whole YUV picture into blue, green, red rows by running a row kernel over it, top to
 * bottom. The list of kernels is built once per process, and the conversion takes its last entry
 * unless the caller passes one. Planar pictures feed their rows straight to the kernel; packed
 * pairs are first split into a scratch row, so both ways end in the same row function.
 */
#include "platform/media/YuvToBgr.h"

#include <vector>

#include "platform/media/CpuForms.h"
#include "platform/media/FrameGray.h"
#include "platform/media/YuvToBgrMath.h"

// The wide form where the build's processor family has one, else null; it runs where
// ChosenCpuForms() says so.
const YuvToBgrKernel* Avx2YuvToBgrKernel();

namespace {
void RowPortable(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* bgr, uint8_t* gray, int width,
                 const yuvtobgr::YuvWeights& weights) {
    YuvToBgrTail(y, u, v, bgr, 0, width, weights);
    // Right after the row, while it is in the cache.
    if (gray) FastestGrayRowForm().row(bgr, gray, width);
}

void SplitYuyvPortable(const uint8_t* pairs, uint8_t* y, uint8_t* u, uint8_t* v, int width) {
    SplitYuyvTail(pairs, y, u, v, 0, width);
}

// The portable form goes in first and unconditionally, so the list is never empty and back() can
// be taken unchecked.
std::vector<YuvToBgrKernel> Detect() {
    std::vector<YuvToBgrKernel> forms{{"portable", RowPortable, SplitYuyvPortable}};
    const YuvToBgrKernel* avx2 = Avx2YuvToBgrKernel();
    if (avx2 && ChosenCpuForms().yuvToBgr == CpuForm::Avx2) forms.push_back(*avx2);
    return forms;
}
}  // namespace

std::span<const YuvToBgrKernel> AvailableYuvToBgrKernels() {
    // Initialised on the first call, which the language makes safe between threads; the returned
    // span stays valid because the vector is not changed afterwards.
    static const std::vector<YuvToBgrKernel> forms = Detect();
    return forms;
}

bool YuvToBgrIsWide() {
    // A second entry exists only when the wide form was added.
    return AvailableYuvToBgrKernels().size() > 1;
}

void YuvToBgr(const YuvPicture& picture, const BgrOutRows& out, const YuvToBgrKernel* kernel) {
    if (!picture.plane[0].data || picture.width <= 0 || picture.height <= 0) return;
    const YuvToBgrKernel& k = kernel ? *kernel : AvailableYuvToBgrKernels().back();
    const yuvtobgr::YuvWeights& weights = picture.fullRange ? yuvtobgr::kFull : yuvtobgr::kStudio;
    const int w = picture.width;
    auto row = [&picture](int plane, int y) { return picture.plane[plane].Row(y); };
    // A null gray row tells the kernel to skip the grays.
    auto grayRow = [&out](int y) { return out.gray.data ? out.gray.Row(y) : nullptr; };
    switch (picture.layout) {
        case YuvLayout::Planar420:
        case YuvLayout::Planar422: {
            // In 4:2:0 two picture rows share a chroma row: rows 6 and 7 both read row 3.
            const int chromaShift = picture.layout == YuvLayout::Planar420 ? 1 : 0;
            for (int y = 0; y < picture.height; ++y) {
                k.row(row(0, y), row(1, y >> chromaShift), row(2, y >> chromaShift), out.bgr.Row(y),
                      grayRow(y), w, weights);
            }
            break;
        }
        case YuvLayout::Yuyv422: {
            // Rounded up so that a last odd pixel has its chroma: width 5 gives 3 samples each of
            // U and V, 11 bytes in all with the luma. The one buffer is reused for each row.
            const size_t chroma = static_cast<size_t>(w + 1) / 2;
            std::vector<uint8_t> samples(static_cast<size_t>(w) + 2 * chroma);
            uint8_t* const luma = samples.data();
            uint8_t* const u = luma + w;
            uint8_t* const v = u + chroma;
            for (int y = 0; y < picture.height; ++y) {
                k.splitYuyv(row(0, y), luma, u, v, w);
                k.row(luma, u, v, out.bgr.Row(y), grayRow(y), w, weights);
            }
            break;
        }
    }
}
