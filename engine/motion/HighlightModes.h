#pragma once
#include <vector>

#include "platform/media/PlaneView.h"

// The three highlight views' image work, as steps over caller-owned planes. Every plane and frame
// has the frame's size (else -1 and nothing is touched); x, y and z are work planes whose content
// is left undefined. Any thread.

// First mode: raises the green of `frame` to 255 where its gray changed by more than 14 against
// `lastDrawn` and the whole 3 x 3 neighbourhood changed too.
int HighlightGreen(BgrView frame, ConstBgrView lastDrawn, GrayView x, GrayView y, GrayView z);

// Second mode: steps every `background` byte one unit towards the frame's gray, then raises the red
// of `frame` along the outline (FilterMask) of the areas that differ from it by more than 14, after
// an erosion and a dilation.
int HighlightRed(BgrView frame, GrayView background, GrayView x, GrayView y, GrayView z);

struct RegionBox {
    int x = 0;  // pixels, in the plane's row order
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const RegionBox&) const = default;
};

// The 8-connected regions of changed 8 x 8 blocks (a block with a sample of 128 or more) of `mask`:
// their bounding boxes in pixels, clipped to the plane, in the order their first block is met row by
// row; at most `maxRegions`.
std::vector<RegionBox> LabelRegions(ConstGrayView mask, int maxRegions);

// Third mode's model: the pixellated gray of `frame` (PixellatePlane), copied into `background` first
// when `rebuild` is set, is compared with `background`; `regions` := the regions (at most 29) of the
// blocks that differ by more than 14. The frame is left as it is.
int UpdateRegionModel(ConstBgrView frame, GrayView background, bool rebuild, GrayView x, GrayView y,
                      std::vector<RegionBox>& regions);
