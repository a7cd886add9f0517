/*
 * Follows a codec choice from lookup to use: codes and names find rows of the table, stored
 * settings are resolved to a row, and each row must open a real encoder. The two Find functions
 * answer null when nothing matches, while ResolveCompressor returns a row in any case, falling
 * back to Microsoft Video 1 and saying so in its notice. Rows are told apart by their names here,
 * so renaming one breaks these tests.
 */
#include <gtest/gtest.h>

#include "platform/media/CompressorTable.h"
#include "platform/media/FourCC.h"
#include "platform/media/VideoEncoder.h"

namespace {

TEST(CompressorTable, HandlerCodesFindTheirRow) {
    const struct {
        // Several codes may lead to one row: MSVC, its lower-case form and CRAM do, and so do 0
        // and "DIB ".
        uint32_t code;
        const char* row;  // nullptr: no row
    } cases[] = {
        {MakeFourCC("MSVC"), "Microsoft Video 1"},
        {MakeFourCC("msvc"), "Microsoft Video 1"},
        {MakeFourCC("CRAM"), "Microsoft Video 1"},
        {MakeFourCC("cvid"), "Cinepak Codec by Radius"},
        {MakeFourCC("MJPG"), "Motion JPEG"},
        {MakeFourCC("FMP4"), "MPEG-4 Video"},
        {MakeFourCC("xvid"), "Xvid MPEG-4 Codec"},
        {MakeFourCC("WMV2"), "Windows Media Video 8"},
        {MakeFourCC("HFYU"), "Huffyuv"},
        {MakeFourCC("DIB "), "Full Frames (Uncompressed)"},
        {0, "Full Frames (Uncompressed)"},
        {MakeFourCC("WMV3"), nullptr},
        {MakeFourCC("MSS2"), nullptr},
        {MakeFourCC("IV50"), nullptr},
    };
    for (const auto& c : cases) {
        const CompressorInfo* row = FindCompressorByCode(c.code);
        if (!c.row) {
            EXPECT_EQ(row, nullptr) << FourCCText(c.code);
            continue;
        }
        // ASSERT, not EXPECT, since the next line reads through the pointer.
        ASSERT_NE(row, nullptr) << FourCCText(c.code);
        EXPECT_STREQ(row->name, c.row) << FourCCText(c.code);
    }
}

TEST(CompressorTable, NamesMatchExactly) {
    ASSERT_NE(FindCompressorByName("Microsoft Video 1"), nullptr);
    EXPECT_EQ(FindCompressorByName("Microsoft Video 1")->handler, MakeFourCC("MSVC"));
    // Unlike the codes above, names are matched with their case, and the next line shows that a
    // trailing space counts too.
    EXPECT_EQ(FindCompressorByName("microsoft video 1"), nullptr);
    EXPECT_EQ(FindCompressorByName("Microsoft Video 1 "), nullptr);
    EXPECT_EQ(FindCompressorByName("Microsoft Windows Media Video 9"), nullptr);
    EXPECT_STREQ(DefaultCompressor().name, "Microsoft Video 1");
}

TEST(CompressorTable, StoredCodecsWithoutAnEncoderFallBackToMicrosoftVideo1) {
    // WMV3 falls back with or without the dmo flag, as it has no row. WMV2 has one and falls back
    // because of the flag alone.
    const struct {
        const char* name;
        uint32_t handler;
        bool dmo;
        const char* row;
        bool notice;
    } cases[] = {
        {"Cinepak Codec by Radius", MakeFourCC("cvid"), false, "Cinepak Codec by Radius", false},
        {"Full Frames (Uncompressed)", 0, false, "Full Frames (Uncompressed)", false},
        {"Microsoft Windows Media Video 9", MakeFourCC("WMV3"), false, "Microsoft Video 1", true},
        {"WMVideo9 Encoder DMO", MakeFourCC("WMV3"), true, "Microsoft Video 1", true},
        // The DMO flag wins even over a handler code that has a row.
        {"Windows Media Video 8", MakeFourCC("WMV2"), true, "Microsoft Video 1", true},
        {"Some Codec", MakeFourCC("zzzz"), false, "Microsoft Video 1", true},
    };
    for (const auto& c : cases) {
        // Starts with text in it, so a codec that needs no notice passes only if the call empties
        // the string.
        std::string notice = "stale";
        const CompressorInfo& row = ResolveCompressor(c.name, c.handler, c.dmo, &notice);
        EXPECT_STREQ(row.name, c.row) << c.name;
        EXPECT_EQ(!notice.empty(), c.notice) << c.name;
        if (c.notice) {
            // The notice has to name both the codec that was stored and the one used in its place.
            EXPECT_NE(notice.find(c.name), std::string::npos) << notice;
            EXPECT_NE(notice.find("Microsoft Video 1"), std::string::npos) << notice;
        }
    }
}

// A Debian libavcodec without one of these encoders would make that codec unusable.
TEST(CompressorTable, EveryRowHasAWorkingEncoderAt320x240) {
    for (const CompressorInfo& row : Compressors()) {
        // A new encoder for each row, so nothing one codec leaves behind can affect the next.
        VideoEncoder encoder;
        std::string error;
        EXPECT_EQ(encoder.Open(row, 320, 240, 10, &error), VideoEncoder::Status::Ok)
            << row.name << ": " << error;
        const auto block = encoder.FormatBlock();
        ASSERT_GE(block.size(), 40u) << row.name;
        EXPECT_EQ(block.size() % 2, 0u) << row.name;
    }
}

}  // namespace
