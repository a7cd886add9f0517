/*
 * Finds what changed in a frame by comparing gray planes, then either paints the change into one
 * colour channel or reports it as boxes. The planes x, y and z are the caller's work buffers, and
 * their old contents are lost. The background carries state from call to call: HighlightRed
 * adjusts it on each call, UpdateRegionModel replaces it only on a rebuild. Sizes are checked
 * before anything is written, so a result of -1 leaves all arguments as they were.
 */
#include "engine/motion/HighlightModes.h"

#include <algorithm>
#include <cstring>

#include "engine/motion/ImageOps.h"

namespace {
constexpr int kChange = 15;  // a change of more than 14
constexpr int kMaxRegions = 29;
constexpr int kBlock = 8;

bool AllSized(ConstBgrView frame, std::initializer_list<ConstGrayView> planes) {
    if (!frame.Valid()) return false;
    return std::all_of(planes.begin(), planes.end(), [&](ConstGrayView p) { return SameSize(p, frame); });
}

void CopyPlane(GrayView out, ConstGrayView in) {
    // Copied row by row because the two planes may have different strides.
    for (int y = 0; y < in.height; ++y) std::memcpy(out.Row(y), in.Row(y), static_cast<size_t>(in.width));
}
}  // namespace

// The mask is built by passing results back and forth between x and y, so the order of the calls
// matters: each step overwrites what an earlier one no longer needs. The mask is then merged into
// the green channel by maximum, so unmarked pixels keep their own green.
int HighlightGreen(BgrView frame, ConstBgrView lastDrawn, GrayView x, GrayView y, GrayView z) {
    if (!SameSize(frame, lastDrawn) || !AllSized(frame, {x, y, z})) return -1;
    RgbToGray(x, frame);
    RgbToGray(y, lastDrawn);
    AbsDiffImage(x, y);
    ThresholdImage(y, x, kChange);
    ErodeImage(x, y);
    ExtractChannel(z, frame, 1);
    MaxMergeImage(z, z, x);
    InsertChannel(frame, z, 1);
    return 0;
}

int HighlightRed(BgrView frame, GrayView background, GrayView x, GrayView y, GrayView z) {
    if (!AllSized(frame, {background, x, y, z})) return -1;
    RgbToGray(x, frame);
    // The background moves before the difference is taken, so the frame is compared with the
    // background already adjusted to it.
    StepTowards(background, x);
    AbsDiffImage(x, background);
    ThresholdImage(y, x, kChange);
    ErodeImage(x, y);
    DilateImage(y, x);
    FilterMask(x, y);
    ExtractChannel(z, frame, 2);
    MaxMergeImage(z, z, x);
    InsertChannel(frame, z, 2);
    return 0;
}

// Groups changed pixels into boxes by flood filling a coarse grid of 8 x 8 pixel blocks. One mask
// pixel of 128 or more marks its whole block. Boxes come in the scan order of their first block,
// and once maxRegions is reached the remaining regions are left out.
std::vector<RegionBox> LabelRegions(ConstGrayView mask, int maxRegions) {
    std::vector<RegionBox> boxes;
    if (!mask.Valid() || mask.Empty()) return boxes;
    // Rounded up so that a partial block at the edge counts: a width of 20 gives 3 columns, the
    // last 4 pixels wide.
    const int bw = (mask.width + kBlock - 1) / kBlock, bh = (mask.height + kBlock - 1) / kBlock;
    // 1 changed and not yet labelled, 0 otherwise.
    std::vector<uint8_t> open(static_cast<size_t>(bw) * static_cast<size_t>(bh), 0);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.Row(y)[x] >= 128) open[static_cast<size_t>(y / kBlock) * bw + x / kBlock] = 1;

    std::vector<int> stack;
    for (int start = 0; start < bw * bh && static_cast<int>(boxes.size()) < maxRegions; ++start) {
        if (!open[start]) continue;
        int x0 = start % bw, x1 = x0, y0 = start / bw, y1 = y0;
        open[start] = 0;
        stack.assign(1, start);
        while (!stack.empty()) {
            const int b = stack.back();
            stack.pop_back();
            const int bx = b % bw, by = b / bw;
            x0 = std::min(x0, bx), x1 = std::max(x1, bx), y0 = std::min(y0, by), y1 = std::max(y1, by);
            // Diagonal neighbours join too; the limits keep the search inside the grid.
            for (int j = std::max(0, by - 1); j <= std::min(bh - 1, by + 1); ++j)
                for (int i = std::max(0, bx - 1); i <= std::min(bw - 1, bx + 1); ++i)
                    if (open[j * bw + i]) {
                        // Cleared when pushed, not when popped, so no block enters the stack
                        // twice.
                        open[j * bw + i] = 0;
                        stack.push_back(j * bw + i);
                    }
        }
        const int px = x0 * kBlock, py = y0 * kBlock;
        // Cut back to the mask's edge: block columns 1 to 2 at width 20 start at pixel 8 and are
        // min(20, 24) - 8 = 12 wide.
        boxes.push_back({px, py, std::min(mask.width, (x1 + 1) * kBlock) - px,
                         std::min(mask.height, (y1 + 1) * kBlock) - py});
    }
    return boxes;
}

int UpdateRegionModel(ConstBgrView frame, GrayView background, bool rebuild, GrayView x, GrayView y,
                      std::vector<RegionBox>& regions) {
    if (!AllSized(frame, {background, x, y})) return -1;
    RgbToGray(x, frame);
    PixellatePlane(y, x);
    // Must precede the difference. On a rebuild the plane is then compared with its own copy, so
    // that call reports no regions.
    if (rebuild) CopyPlane(background, y);
    AbsDiffImage(y, background);
    ThresholdImage(y, y, kChange);
    regions = LabelRegions(y, kMaxRegions);
    return 0;
}
