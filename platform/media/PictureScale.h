#pragma once
#include <cstdint>

// Resamples a picture of 3 bytes a pixel (any channel order, kept as it is) with bicubic
// filtering. `src` is `width` x `height` with `srcStride` bytes a row, `dst` `dstWidth` x
// `dstHeight` with `dstStride`. False, `dst` untouched, for sizes below 1 or a scaler that cannot
// be made. Any thread.
bool ScalePictureBicubic(const uint8_t* src, int width, int height, int srcStride, uint8_t* dst, int dstWidth,
                         int dstHeight, int dstStride);
