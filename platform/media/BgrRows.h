#pragma once
#include <cstdint>

#include "platform/media/PlaneView.h"

// Rows of a picture of blue, green, red pixels, top row first: those of `plane` (its stride negative
// for a picture stored bottom row first), unless `rows` gives each row's own address (some rows read
// from elsewhere, such as rows with something laid over them); `plane` still gives the size. A view:
// the pixels belong to the caller.
struct BgrRows {
    ConstBgrView plane;
    const uint8_t* const* rows = nullptr;  // plane.height entries, or null

    BgrRows() = default;
    // Implicit: a plane is rows evenly apart.
    BgrRows(ConstBgrView p, const uint8_t* const* r = nullptr) : plane(p), rows(r) {}

    int Width() const { return plane.width; }
    int Height() const { return plane.height; }
    const uint8_t* Row(int y) const { return rows ? rows[y] : plane.Row(y); }
    // Nothing to read: no pixels, or no address for them.
    bool Empty() const { return plane.width <= 0 || plane.height <= 0 || (!plane.data && !rows); }
};
