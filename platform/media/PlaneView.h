#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/media/Frame.h"

// A view of pixels someone else owns, the one form every row loop takes: `width` x `height` pixels
// of `Bytes` bytes each (1: one 8-bit sample, 3: blue, green, red), row y at `data` + y x `stride`
// bytes. The stride is negative for rows walked against their storage order (a picture stored bottom
// row first, seen from its top). The view says nothing of which row is the picture's top; each
// function states it. A value type.
template <typename T, int Bytes>
struct PlaneView {
    T* data = nullptr;  // row 0
    int width = 0;
    int height = 0;
    ptrdiff_t stride = 0;

    T* Row(int y) const { return data + y * stride; }
    // Zero pixels: nothing to read or write.
    bool Empty() const { return width == 0 || height == 0; }
    // Sizes that can be walked without leaving the buffer the caller described.
    bool Valid() const {
        const ptrdiff_t apart = stride < 0 ? -stride : stride;
        return width >= 0 && height >= 0 &&
               (Empty() || (data != nullptr && apart >= static_cast<ptrdiff_t>(width) * Bytes));
    }
    // The same rows in the other order: row 0 is this view's last.
    PlaneView Flipped() const { return {height > 0 ? Row(height - 1) : data, width, height, -stride}; }

    // A writable view passes where a read-only one is asked for.
    operator PlaneView<const T, Bytes>() const requires(!std::is_const_v<T>) {
        return {data, width, height, stride};
    }
};

using GrayView = PlaneView<uint8_t, 1>;
using ConstGrayView = PlaneView<const uint8_t, 1>;
using BgrView = PlaneView<uint8_t, 3>;
using ConstBgrView = PlaneView<const uint8_t, 3>;

// Both views are valid and of the same width and height.
template <typename A, int Ba, typename B, int Bb>
bool SameSize(const PlaneView<A, Ba>& a, const PlaneView<B, Bb>& b) {
    return a.Valid() && b.Valid() && a.width == b.width && a.height == b.height;
}

// A frame as stored, row 0 its bottom row; empty for a frame whose buffer does not hold its rows.
inline BgrView ViewOf(Frame& f) {
    return f.HoldsItsRows() ? BgrView{f.data.data(), f.width, f.height, f.stride} : BgrView{};
}
inline ConstBgrView ViewOf(const Frame& f) {
    return f.HoldsItsRows() ? ConstBgrView{f.data.data(), f.width, f.height, f.stride} : ConstBgrView{};
}
// A frame as a viewer sees it, row 0 its top row; empty as ViewOf.
inline BgrView TopDownViewOf(Frame& f) {
    return ViewOf(f).Flipped();
}
inline ConstBgrView TopDownViewOf(const Frame& f) {
    return ViewOf(f).Flipped();
}
// The frame's grays (Frame::gray), in its row order; empty when they are not made.
inline ConstGrayView GrayViewOf(const Frame& f) {
    return f.HasGrays() ? ConstGrayView{f.gray.data(), f.width, f.height, f.width} : ConstGrayView{};
}
