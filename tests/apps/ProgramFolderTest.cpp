/*
 * Checks that a folder filled by StageProgramFolder holds a usable alert sound, first as the
 * program's own loader decodes it, then byte by byte in the file's header.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "apps/ProgramRun.h"
#include "platform/app/Sound.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/TempFolder.h"

namespace fs = std::filesystem;

namespace {
// Builds the number lowest byte first, so bytes 2C 01 give 0x2C + 0x100 = 300. The caller makes
// sure that `at + bytes` lies within `b`.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
    return v;
}

TEST(StagedProgramFolder, HoldsTheDefaultAlertSoundAsAPcmWavFile) {
    const TempFolder folder("kv-folder");
    const fs::path dir = folder.Path();
    StageProgramFolder(dir);
    const fs::path wav = dir / "sysdata" / "demosnd.wav";
    ASSERT_TRUE(fs::is_regular_file(wav));

    PcmSound sound;
    ASSERT_TRUE(ReadWavFile(wav.string(), sound));
    EXPECT_EQ(sound.channels, 1);
    EXPECT_EQ(sound.bitsPerSample, 16);
    const double seconds = static_cast<double>(sound.data.size()) / 2 / sound.rate;
    EXPECT_GE(seconds, 0.5);
    EXPECT_LE(seconds, 2.0);
    int peak = 0;
    // Steps over whole 16-bit samples; the `i + 1` bound keeps an odd last byte from being read
    // past the end.
    for (size_t i = 0; i + 1 < sound.data.size(); i += 2)
        peak = std::max(peak, std::abs(static_cast<int16_t>(sound.data[i] | sound.data[i + 1] << 8)));
    EXPECT_GT(peak, 8000) << "an alarm, not silence";

    // The header other players rely on and our loader does not check.
    const std::vector<uint8_t> b = ReadBytes(wav);
    // The fixed offsets below reach byte 43, so a shorter file must stop the test here.
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(Le(b, 4, 4), b.size() - 8) << "RIFF size";
    EXPECT_EQ(std::memcmp(b.data() + 12, "fmt ", 4), 0);
    EXPECT_EQ(Le(b, 28, 4), Le(b, 24, 4) * 2) << "bytes per second";
    EXPECT_EQ(Le(b, 32, 2), 2u) << "block align";
    EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
    EXPECT_EQ(Le(b, 40, 4), b.size() - 44) << "data size";
}
}  // namespace
