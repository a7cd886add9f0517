#pragma once
#include <cstddef>
#include <cstdint>

// Rows of a picture of blue, green, red pixels: width x height pixels, the top row at `top` and
// each next one `step` bytes on (negative for a picture stored bottom row first), unless `rows`
// gives each row's own address, top row first (some rows read from elsewhere, such as rows with
// something laid over them). A view: the pixels belong to the caller.
struct BgrRows {
    const uint8_t* top = nullptr;
    ptrdiff_t step = 0;
    int width = 0, height = 0;
    const uint8_t* const* rows = nullptr;  // height entries, or null
    const uint8_t* Row(int y) const { return rows ? rows[y] : top + step * y; }
};
