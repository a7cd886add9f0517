/*
 * Walks gray planes and three-byte pixel frames sample by sample to convert, compare, threshold,
 * shrink, grow, pixellate and outline them. Each function checks its views first and writes only
 * once they pass, so a -1 leaves the output as it was. Point operations go through ForEachSample
 * or a plain double loop; erosion and dilation share Neighbourhood and differ only in the fold and
 * its start value. Nothing is kept between calls.
 */
#include "engine/motion/ImageOps.h"

#include <algorithm>
#include <vector>

#include "engine/motion/RowKernels.h"

namespace {
// Per-sample loop over planes of one size; `op(out, a, b)` sees pointers to the current samples.
template <typename Op>
void ForEachSample(GrayView out, ConstGrayView in, Op op) {
    for (int y = 0; y < out.height; ++y) {
        uint8_t* o = out.Row(y);
        const uint8_t* i = in.Row(y);
        // The output sample goes in by reference, so AbsDiffImage and StepTowards can read its old
        // value before replacing it.
        for (int x = 0; x < out.width; ++x) op(o[x], i[x]);
    }
}

// The 3 x 3 neighbourhood of (x, y) clipped to the plane, folded with `pick` from `start`.
template <typename Pick>
int Neighbourhood(GrayView out, ConstGrayView in, uint8_t start, Pick pick) {
    // In-place work is refused because later pixels still need the unchanged samples of the row
    // above and of the pixel to the left.
    if (!SameSize(out, in) || out.data == in.data) return -1;
    for (int y = 0; y < in.height; ++y) {
        const int y0 = std::max(0, y - 1), y1 = std::min(in.height - 1, y + 1);
        for (int x = 0; x < in.width; ++x) {
            const int x0 = std::max(0, x - 1), x1 = std::min(in.width - 1, x + 1);
            // The start value must not influence the fold: 255 for a minimum, 0 for a maximum. A
            // corner pixel then folds just its 4 samples inside the plane.
            uint8_t v = start;
            for (int j = y0; j <= y1; ++j)
                for (int i = x0; i <= x1; ++i) v = pick(v, in.Row(j)[i]);
            out.Row(y)[x] = v;
        }
    }
    return 0;
}
}  // namespace

int RgbToGray(GrayView out, ConstBgrView frame) {
    if (!SameSize(out, frame)) return -1;
    const RowKernels& k = FastestRowKernels();
    for (int y = 0; y < frame.height; ++y) k.grayRow(frame.Row(y), out.Row(y), frame.width);
    return 0;
}

int AbsDiffImage(GrayView a, ConstGrayView b) {
    if (!SameSize(a, b)) return -1;
    ForEachSample(a, b, [](uint8_t& o, uint8_t i) { o = static_cast<uint8_t>(o > i ? o - i : i - o); });
    return 0;
}

int ThresholdImage(GrayView out, ConstGrayView in, int t) {
    // A t of 0 or less is accepted and turns every sample to 255.
    if (!SameSize(out, in) || t > 128) return -1;
    ForEachSample(out, in, [t](uint8_t& o, uint8_t i) { o = i >= t ? 255 : 0; });
    return 0;
}

int64_t CountMotionPixels(ConstGrayView plane) {
    if (!plane.Valid()) return -1;
    int64_t n = 0;
    // The shift yields 1 for 128..255 and 0 below, so a mask of 0 and 255 counts its set pixels.
    for (int y = 0; y < plane.height; ++y)
        for (int x = 0; x < plane.width; ++x) n += plane.Row(y)[x] >> 7;
    return n;
}

int ErodeImage(GrayView out, ConstGrayView in) {
    return Neighbourhood(out, in, 255, [](uint8_t a, uint8_t b) { return std::min(a, b); });
}

int DilateImage(GrayView out, ConstGrayView in) {
    return Neighbourhood(out, in, 0, [](uint8_t a, uint8_t b) { return std::max(a, b); });
}

int ExtractChannel(GrayView out, ConstBgrView frame, int k) {
    if (!SameSize(out, frame) || k < 0 || k > 2) return -1;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) out.Row(y)[x] = frame.Row(y)[3 * x + k];
    return 0;
}

int InsertChannel(BgrView frame, ConstGrayView plane, int k) {
    if (!SameSize(frame, plane) || k < 0 || k > 2) return -1;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) frame.Row(y)[3 * x + k] = plane.Row(y)[x];
    return 0;
}

int MaxMergeImage(GrayView out, ConstGrayView a, ConstGrayView b) {
    if (!SameSize(out, a) || !SameSize(out, b)) return -1;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.Row(y)[x] = std::max(a.Row(y)[x], b.Row(y)[x]);
    return 0;
}

int StepTowards(GrayView b, ConstGrayView c) {
    if (!SameSize(b, c)) return -1;
    // The two comparisons give +1, 0 or -1, so a byte stops at its target and cannot wrap: it only
    // rises while below another byte. A gap of 20 closes in 20 calls.
    ForEachSample(b, c, [](uint8_t& o, uint8_t t) { o = static_cast<uint8_t>(o + (o < t) - (o > t)); });
    return 0;
}

int PixellatePlane(GrayView out, ConstGrayView in) {
    if (!SameSize(out, in) || out.data == in.data) return -1;
    // One sum per block of 8 columns, rounded up: a width of 20 needs 3.
    std::vector<int> sums(static_cast<size_t>((in.width + 7) / 8));
    for (int y0 = 0; y0 < in.height; y0 += 8) {
        const int y1 = std::min(in.height, y0 + 8);
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < in.width; ++x) sums[x / 8] += in.Row(y)[x];
        // Writing waits until the whole band is summed. With the fixed divisor, a last block 4
        // columns wide and 8 rows high, all 200, gives 6400 / 64 = 100.
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < in.width; ++x) out.Row(y)[x] = static_cast<uint8_t>(sums[x / 8] / 64);
    }
    return 0;
}

int FilterMask(GrayView out, ConstGrayView in) {
    if (!SameSize(out, in) || out.data == in.data) return -1;
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            int sum = 4 * in.Row(y)[x];
            int weights = 4;
            const auto side = [&](int i, int j) {
                if (i < 0 || j < 0 || i >= in.width || j >= in.height) return;
                sum -= in.Row(j)[i];
                weights -= 1;
            };
            side(x - 1, y);
            side(x + 1, y);
            side(x, y - 1);
            side(x, y + 1);
            // With all four neighbours the weights reach 0 and the sum stays undivided: a 255
            // pixel with one 0 neighbour gives 1020 - 765 = 255. On the plane's edge three
            // neighbours leave a weight of 1, so a filled area touching the edge is outlined there
            // too.
            if (weights != 0) sum /= weights;
            out.Row(y)[x] = static_cast<uint8_t>(std::clamp(sum, 0, 255));
        }
    }
    return 0;
}
