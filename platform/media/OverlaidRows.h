#pragma once
#include <cstdint>
#include <vector>

#include "platform/media/BgrRows.h"
#include "platform/media/PictureOverlay.h"

// A picture with an overlay laid over it as a compressor reads it, without a copy of the picture:
// the rows the overlay draws on are copied into a scratch block and blended there, the others are
// read from the picture itself. The pixels come out as those of the picture with the overlay drawn
// on it. Reused from picture to picture; one thread at a time.
class OverlaidRows {
public:
    // The rows of `picture` with `overlay` laid over them, their top rows and left columns
    // together (what lies past either's edge is left alone). `picture` itself when there is no
    // overlay or it draws on no row. Valid while `picture` and this object are, until the next call.
    BgrRows Lay(const BgrRows& picture, const PictureOverlay* overlay);

private:
    std::vector<uint8_t> m_scratch;      // the rows drawn on, blended, one after another
    std::vector<const uint8_t*> m_rows;  // each row's address, top row first
};
