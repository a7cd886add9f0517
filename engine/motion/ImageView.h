#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/media/Frame.h"

// A view of pixels someone else owns: `width` x `height` pixels of `Bytes` bytes each (1: one 8-bit
// sample, 3: blue, green, red), rows `stride` bytes apart. The view says nothing of which row is the
// picture's top; each function states it (frames store the bottom row first). A value type.
template <typename T, int Bytes>
struct ImageView {
    T* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    T* Row(int y) const { return data + static_cast<ptrdiff_t>(y) * stride; }
    // Zero pixels: nothing to read or write.
    bool Empty() const { return width == 0 || height == 0; }
    // Sizes that can be walked without leaving the buffer the caller described.
    bool Valid() const {
        return width >= 0 && height >= 0 && (Empty() || (data != nullptr && stride >= width * Bytes));
    }

    // A writable view passes where a read-only one is asked for.
    operator ImageView<const T, Bytes>() const requires(!std::is_const_v<T>) {
        return {data, width, height, stride};
    }
};

using GrayView = ImageView<uint8_t, 1>;
using ConstGrayView = ImageView<const uint8_t, 1>;
using BgrView = ImageView<uint8_t, 3>;
using ConstBgrView = ImageView<const uint8_t, 3>;

// Both views are valid and of the same width and height.
template <typename A, int Ba, typename B, int Bb>
bool SameSize(const ImageView<A, Ba>& a, const ImageView<B, Bb>& b) {
    return a.Valid() && b.Valid() && a.width == b.width && a.height == b.height;
}

// A frame whose buffer does not hold its rows gives an empty view.
inline BgrView ViewOf(Frame& f) {
    return f.HoldsItsRows() ? BgrView{f.data.data(), f.width, f.height, f.stride} : BgrView{};
}
inline ConstBgrView ViewOf(const Frame& f) {
    return f.HoldsItsRows() ? ConstBgrView{f.data.data(), f.width, f.height, f.stride} : ConstBgrView{};
}
// The frame's grays (Frame::gray), in its row order; empty when they are not made.
inline ConstGrayView GrayViewOf(const Frame& f) {
    return f.HasGrays() ? ConstGrayView{f.gray.data(), f.width, f.height, f.width} : ConstGrayView{};
}

// An owned 8-bit plane, rows packed (stride = width). A value type.
struct GrayPlane {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> data;

    // Zeroed, of that size; empty for sizes <= 0.
    void Reset(int w, int h) {
        if (w <= 0 || h <= 0) w = h = 0;
        width = w;
        height = h;
        data.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    }
    GrayView View() { return {data.data(), width, height, width}; }
    ConstGrayView View() const { return {data.data(), width, height, width}; }
};
