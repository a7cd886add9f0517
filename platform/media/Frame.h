#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A 24-bit colour picture: blue, green, red per pixel, the bottom row first (row 0 of `data` is
// the picture's lowest line). Rows are `stride` bytes apart, stride >= width * 3. A value type.
struct Frame {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<uint8_t> data;
    // The picture's grays (GrayOf, FrameGray.h), one byte a pixel, rows of `width` bytes in the order
    // of `data`; empty when not made. A capture thread makes them right after it converts each row,
    // while the row is in its cache, so that motion detection reads gray bytes and no colour row.
    // Whoever changes `data` afterwards clears them (Reset does) or makes them again.
    std::vector<uint8_t> gray;
    // A motion level a capture thread measured for these grays, against the motion reference
    // numbered `levelAgainst` (0: none measured). It goes with the grays: whoever makes them again
    // or clears them sets it to 0.
    uint64_t levelAgainst = 0;
    double level = 0;

    Frame() = default;
    // A black frame of that size with tightly packed rows; an empty one for sizes <= 0.
    Frame(int w, int h) { Reset(w, h); }

    void Reset(int w, int h) {
        if (w <= 0 || h <= 0) {
            width = height = stride = 0;
            data.clear();
            gray.clear();
            levelAgainst = 0;
            return;
        }
        gray.clear();
        levelAgainst = 0;
        width = w;
        height = h;
        stride = w * 3;
        data.assign(static_cast<size_t>(stride) * static_cast<size_t>(h), 0);
    }
    bool Empty() const { return width <= 0 || height <= 0 || data.empty(); }
    // Exactly w x h pixels with tightly packed rows.
    bool IsPacked(int w, int h) const {
        return width == w && height == h && stride == w * 3 &&
               data.size() == static_cast<size_t>(stride) * static_cast<size_t>(h);
    }
    size_t SizeBytes() const { return data.size(); }
    // The buffer holds every row the sizes say.
    bool HoldsItsRows() const {
        return !Empty() && stride >= width * 3 &&
               data.size() >= static_cast<size_t>(stride) * static_cast<size_t>(height);
    }
    // The grays are made, for the rows as they are.
    bool HasGrays() const {
        return HoldsItsRows() && gray.size() == static_cast<size_t>(width) * static_cast<size_t>(height);
    }

    // Row `y` counted from the bottom of the picture (the storage order).
    uint8_t* StoredRow(int y) { return data.data() + static_cast<size_t>(y) * static_cast<size_t>(stride); }
    const uint8_t* StoredRow(int y) const {
        return data.data() + static_cast<size_t>(y) * static_cast<size_t>(stride);
    }
    // Row `y` counted from the top of the picture, as a viewer sees it.
    uint8_t* TopRow(int y) { return StoredRow(height - 1 - y); }
    const uint8_t* TopRow(int y) const { return StoredRow(height - 1 - y); }
    // The grays of stored row `y`.
    uint8_t* GrayRow(int y) { return gray.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    const uint8_t* GrayRow(int y) const {
        return gray.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    }
};
