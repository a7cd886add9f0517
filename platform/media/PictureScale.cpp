/*
 * Resizes one packed 24-bit picture with a single libswscale call, using a context built for these
 * sizes and freed on return, so calls share no state.
 */
#include "platform/media/PictureScale.h"

#include "platform/media/AvOwners.h"

bool ScalePictureBicubic(const uint8_t* src, int width, int height, int srcStride, uint8_t* dst, int dstWidth,
                         int dstHeight, int dstStride) {
    if (!src || !dst || width < 1 || height < 1 || dstWidth < 1 || dstHeight < 1) return false;
    // The channel order is carried through untouched, so one packed 24-bit format serves every order.
    SwsContextPtr scaler(sws_getContext(width, height, AV_PIX_FMT_RGB24, dstWidth, dstHeight,
                                        AV_PIX_FMT_RGB24, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                                        nullptr, nullptr, nullptr));
    if (!scaler) return false;
    const uint8_t* srcPlanes[1] = {src};
    const int srcStrides[1] = {srcStride};
    uint8_t* dstPlanes[1] = {dst};
    const int dstStrides[1] = {dstStride};
    // sws_scale returns the number of rows it wrote, so a negative or short count is a failure;
    // some of dst may have been written by then.
    return sws_scale(scaler.get(), srcPlanes, srcStrides, 0, height, dstPlanes, dstStrides) == dstHeight;
}
