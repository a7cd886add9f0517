#pragma once
#include <cstdint>
#include <span>
#include <string>

// The video compressors recordings can use, in place of the installable compressors of the
// system the settings came from. Each row is one compressor as the settings name it.
struct CompressorInfo {
    const char* name;      // display name, stored in the settings as the codec name
    uint32_t handler;      // stream handler code (the settings' handler code)
    uint32_t compression;  // the frames' format code in the stream format; 0 = uncompressed DIB
    const char* encoder;   // encoder name: "msvideo1" is our own (MsVideo1Encoder.h), the others are
                           // libavcodec's; nullptr = frames stored as they are
};

// The row every fallback uses: "Microsoft Video 1", 'MSVC'.
const CompressorInfo& DefaultCompressor();
// Every row, in the order a chooser lists them.
std::span<const CompressorInfo> Compressors();

// Exact, case-sensitive match of the display name; nullptr when none.
const CompressorInfo* FindCompressorByName(const std::string& name);
// Match of `code` against a row's handler or format code, letter case ignored (as handler codes
// are looked up); 0 and "DIB " are the uncompressed row. nullptr when none.
const CompressorInfo* FindCompressorByCode(uint32_t code);

// The compressor a recording with these settings uses. A DMO encoder (`isDmo`) or a handler code
// with no row here falls back to the default row, and `notice` (when given) receives the line to
// log; otherwise `notice` is cleared.
const CompressorInfo& ResolveCompressor(const std::string& name, uint32_t handler, bool isDmo,
                                        std::string* notice = nullptr);
