#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/media/PlaneView.h"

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
