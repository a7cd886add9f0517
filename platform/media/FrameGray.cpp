/*
 * Picks the gray row forms once per process and runs the fastest over whole frames. The list is
 * built at first use, starts with the portable form and is never changed afterwards, so references
 * into it stay valid.
 */
#include "platform/media/FrameGray.h"

#include <vector>

#include "platform/media/CpuForms.h"

// The wide form where the build's processor family has one, else null; it runs where
// ChosenCpuForms() says so.
const GrayRowForm* Avx2GrayRowForm();

namespace {
void GrayRowPortable(const uint8_t* bgr, uint8_t* gray, int width) {
    for (int x = 0; x < width; ++x) gray[x] = GrayOf(bgr[3 * x], bgr[3 * x + 1], bgr[3 * x + 2]);
}

std::vector<GrayRowForm> Detect() {
    std::vector<GrayRowForm> forms{{"portable", GrayRowPortable}};
    const GrayRowForm* avx2 = Avx2GrayRowForm();
    if (avx2 && ChosenCpuForms().motionRows == CpuForm::Avx2) forms.push_back(*avx2);
    return forms;
}
}  // namespace

std::span<const GrayRowForm> AvailableGrayRowForms() {
    static const std::vector<GrayRowForm> forms = Detect();
    return forms;
}

const GrayRowForm& FastestGrayRowForm() {
    // The portable form is always in the list, so back() has an element even without a wide form.
    static const GrayRowForm& fastest = AvailableGrayRowForms().back();
    return fastest;
}

void MakeFrameGrays(Frame& frame) {
    // Cleared before either way out, since a level measured for the old grays says nothing about
    // the new ones.
    frame.levelAgainst = 0;
    if (!frame.HoldsItsRows()) {
        frame.gray.clear();
        return;
    }
    frame.gray.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
    const GrayRowForm& form = FastestGrayRowForm();
    for (int y = 0; y < frame.height; ++y) form.row(frame.StoredRow(y), frame.GrayRow(y), frame.width);
}
