/*
 * Looks up video compressors in one constant table, so the pointers and references handed out stay
 * valid for the whole run. Resolving goes by handler code alone; the stored name only appears in
 * the notice when the default row is used instead.
 */
#include "platform/media/CompressorTable.h"

#include <array>
#include <cctype>

#include "platform/media/FourCC.h"

namespace {

// The first row is the default, so moving another row to the front changes what every fallback
// records with.
constexpr std::array<CompressorInfo, 8> kRows = {{
    {"Microsoft Video 1", MakeFourCC("MSVC"), MakeFourCC("CRAM"), "msvideo1"},
    {"Cinepak Codec by Radius", MakeFourCC("cvid"), MakeFourCC("cvid"), "cinepak"},
    {"Motion JPEG", MakeFourCC("MJPG"), MakeFourCC("MJPG"), "mjpeg"},
    {"MPEG-4 Video", MakeFourCC("FMP4"), MakeFourCC("FMP4"), "mpeg4"},
    {"Xvid MPEG-4 Codec", MakeFourCC("XVID"), MakeFourCC("XVID"), "mpeg4"},
    {"Windows Media Video 8", MakeFourCC("WMV2"), MakeFourCC("WMV2"), "wmv2"},
    {"Huffyuv", MakeFourCC("HFYU"), MakeFourCC("HFYU"), "huffyuv"},
    {"Full Frames (Uncompressed)", MakeFourCC("DIB "), 0, nullptr},
}};

// Upper-cases the code byte by byte, each staying in its place, so 'cvid' and 'CVID' compare
// equal. The bytes are taken as unsigned because toupper is undefined for negative values.
uint32_t FoldCase(uint32_t code) {
    uint32_t folded = 0;
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<unsigned char>((code >> (8 * i)) & 0xFF);
        folded |= static_cast<uint32_t>(std::toupper(c)) << (8 * i);
    }
    return folded;
}

}  // namespace

const CompressorInfo& DefaultCompressor() {
    return kRows[0];
}

std::span<const CompressorInfo> Compressors() {
    return kRows;
}

const CompressorInfo* FindCompressorByName(const std::string& name) {
    for (const auto& row : kRows)
        if (name == row.name) return &row;
    return nullptr;
}

const CompressorInfo* FindCompressorByCode(uint32_t code) {
    const uint32_t folded = FoldCase(code);
    // Either code of a row will do: 'cram' folds to 'CRAM' and finds the first row by its format
    // code.
    for (const auto& row : kRows)
        if (folded == FoldCase(row.handler) || folded == FoldCase(row.compression)) return &row;
    return nullptr;
}

const CompressorInfo& ResolveCompressor(const std::string& name, uint32_t handler, bool isDmo,
                                        std::string* notice) {
    if (notice) notice->clear();
    // A DMO encoder skips the lookup, even if its handler code happens to match a row.
    const CompressorInfo* row = isDmo ? nullptr : FindCompressorByCode(handler);
    if (row) return *row;
    if (notice) {
        // New text: the stored codec has no encoder on this system.
        *notice = "The video codec \"" + name + "\" (" + (isDmo ? std::string("DMO") : FourCCText(handler)) +
                  ") is not available on this system; recording with \"" + DefaultCompressor().name + "\".";
    }
    return DefaultCompressor();
}
