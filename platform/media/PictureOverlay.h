#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

// What is drawn over a picture, such as its caption: one premultiplied 0xAARRGGBB value a pixel,
// the top row first, with the columns each row really covers, so laying it over a picture
// touches those alone. A value type.
struct PictureOverlay {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;            // width * height
    std::vector<std::pair<int, int>> spans;  // per row: [first, end) of its non-transparent columns

    void Reset(int w, int h) {
        width = w > 0 && h > 0 ? w : 0;
        height = width > 0 ? h : 0;
        pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        spans.assign(static_cast<size_t>(height), {0, 0});
    }
    const uint32_t* Row(int y) const {
        return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    }
    // Makes every pixel transparent again, touching only the drawn ones.
    void Clear() {
        for (int y = 0; y < height; ++y) {
            auto& [first, end] = spans[static_cast<size_t>(y)];
            if (first < end)
                std::fill(pixels.begin() + y * static_cast<ptrdiff_t>(width) + first,
                          pixels.begin() + y * static_cast<ptrdiff_t>(width) + end, 0u);
            first = end = 0;
        }
    }
    // Works out the spans once the pixels are drawn.
    void FindSpans() {
        for (int y = 0; y < height; ++y) {
            const uint32_t* row = Row(y);
            // A transparent pixel is 0 throughout, premultiplied; most rows have nothing drawn.
            if (row[0] == 0 &&
                std::memcmp(row, row + 1, (static_cast<size_t>(width) - 1) * sizeof *row) == 0) {
                spans[static_cast<size_t>(y)] = {0, 0};
                continue;
            }
            int first = 0, end = width;
            while (first < width && (row[first] >> 24) == 0) ++first;
            while (end > first && (row[end - 1] >> 24) == 0) --end;
            spans[static_cast<size_t>(y)] = {first, end};
        }
    }
    // The columns of row `y` drawn on that land on a row `rowWidth` pixels wide: [first, end).
    std::pair<int, int> SpanWithin(int y, int rowWidth) const {
        const auto [first, end] = spans[static_cast<size_t>(y)];
        return {first, std::min(end, rowWidth)};
    }
    // Lays row `y` over `row`, `rowWidth` pixels `pixelBytes` apart, blue, green, red first in
    // each; what lies past the row's end is left out.
    void LayOverRow(int y, uint8_t* row, int pixelBytes, int rowWidth) const;
};

// The premultiplied `over` laid on the blue, green, red pixel `bgr`, rounded as the painter
// rounds a source-over blend.
inline void BlendOver(uint8_t* bgr, uint32_t over) {
    const uint32_t alpha = over >> 24;
    if (alpha == 0) return;
    if (alpha == 0xFF) {  // covered: the picture does not show through
        bgr[0] = static_cast<uint8_t>(over);
        bgr[1] = static_cast<uint8_t>(over >> 8);
        bgr[2] = static_cast<uint8_t>(over >> 16);
        return;
    }
    const uint32_t keep = 255 - alpha;
    auto kept = [keep](uint32_t v) {
        const uint32_t t = v * keep + 0x80;
        return (t + (t >> 8)) >> 8;
    };
    bgr[0] = static_cast<uint8_t>((over & 0xFF) + kept(bgr[0]));
    bgr[1] = static_cast<uint8_t>(((over >> 8) & 0xFF) + kept(bgr[1]));
    bgr[2] = static_cast<uint8_t>(((over >> 16) & 0xFF) + kept(bgr[2]));
}

inline void PictureOverlay::LayOverRow(int y, uint8_t* row, int pixelBytes, int rowWidth) const {
    const auto [first, end] = SpanWithin(y, rowWidth);
    const uint32_t* over = Row(y);
    for (int x = first; x < end; ++x) BlendOver(row + static_cast<ptrdiff_t>(x) * pixelBytes, over[x]);
}
