/*
 * Converts a picture by walking it two rows at a time and handing each pair to one row-pair
 * routine, by default the last in a list built once per process.
 */
#include "platform/media/BgrToYuv420.h"

#include <vector>

#include "platform/media/BgrToYuv420Math.h"
#include "platform/media/CpuForms.h"

// The wide form where the build's processor family has one, else null; it runs where
// ChosenCpuForms() says so.
const Yuv420Kernel* Avx2Yuv420Kernel();

namespace {
void RowPairPortable(const uint8_t* bgr0, const uint8_t* bgr1, uint8_t* y0, uint8_t* y1, uint8_t* u,
                     uint8_t* v, int width) {
    Yuv420Tail(bgr0, bgr1, y0, y1, u, v, 0, width);
}

std::vector<Yuv420Kernel> Detect() {
    // Present on every processor, so the list is never empty and back() in BgrToYuv420 has an
    // element to take.
    std::vector<Yuv420Kernel> forms{{"portable", RowPairPortable}};
    const Yuv420Kernel* avx2 = Avx2Yuv420Kernel();
    if (avx2 && ChosenCpuForms().bgrToYuv420 == CpuForm::Avx2) forms.push_back(*avx2);
    return forms;
}
}  // namespace

std::span<const Yuv420Kernel> AvailableYuv420Kernels() {
    // Initialised once even when threads race here, and unchanged afterwards, so spans handed out
    // stay valid.
    static const std::vector<Yuv420Kernel> forms = Detect();
    return forms;
}

void BgrToYuv420(const BgrRows& picture, const Yuv420Planes& out, const Yuv420Kernel* kernel) {
    if (picture.Empty()) return;
    const Yuv420Kernel& k = kernel ? *kernel : AvailableYuv420Kernels().back();
    const int height = picture.Height();
    for (int y = 0; y < height; y += 2) {
        // With height 5 the last pass has y = 4 and below = 4: row 4 pairs with itself and fills
        // chroma row 2.
        const int below = y + 1 < height ? y + 1 : y;
        k.rowPair(picture.Row(y), picture.Row(below), out.y.Row(y), out.y.Row(below), out.u.Row(y / 2),
                  out.v.Row(y / 2), picture.Width());
    }
}
