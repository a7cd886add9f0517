#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/media/BgrRows.h"

// Microsoft Video 1 ('CRAM') in its 16-bit form: every 4x4 block of the picture becomes one colour,
// two colours, or two colours in each 2x2 quarter, all in RGB555. No block is skipped, so every
// frame decodes on its own (a key frame). Pure functions; any thread.

// Pictures smaller than one block have nothing the format can hold (decoders refuse them).
bool MsVideo1SizeSupported(int width, int height);

// Compresses one picture of 24-bit pixels (blue, green, red; bottom row first; rows `stride`
// bytes apart) into `out`, replacing its content. Players built on FFmpeg lay the blocks from the
// picture's top-left corner, so the blocks are taken from there: the rightmost width % 4 columns
// and the lowest height % 4 rows are not coded (they show black). Only for supported sizes.
void EncodeMsVideo1(const uint8_t* pixels, int width, int height, size_t stride, std::vector<uint8_t>& out);

// The same for a picture given by its rows.
void EncodeMsVideo1(const BgrRows& picture, std::vector<uint8_t>& out);

// The same bytes as EncodeMsVideo1 from plain code, without the processor's vector instructions
// that EncodeMsVideo1 uses where it has them: the reference the fast code is held to.
void EncodeMsVideo1Plain(const uint8_t* pixels, int width, int height, size_t stride,
                         std::vector<uint8_t>& out);
