// Reading WAV files and making the alarm tone; playing needs a sound device and is not tested here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/app/Sound.h"
#include "tests/kit/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// WAV numbers are stored low byte first: 22050 is 0x5622 and becomes 22 56 00 00.
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
void Put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>(v >> 8);
}

// A WAV file of `format`, with an extra chunk before "data" and `dataSize` declared for `data`.
std::string Wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data,
                uint32_t dataSize) {
    std::string s = "RIFF";
    // The overall size is left at 0, so the files expected to load do so only if the reader
    // doesn't depend on it.
    Put32(s, 0);
    s += "WAVEfmt ";
    Put32(s, 16);
    Put16(s, format);
    Put16(s, channels);
    Put32(s, rate);
    // Bytes per second: 22050 Hz, 2 channels and 16 bits give 88200, and the block size after it
    // is 4.
    Put32(s, rate * channels * bits / 8);
    Put16(s, static_cast<uint16_t>(channels * bits / 8));
    Put16(s, bits);
    s += "LIST";
    // The declared size leaves out the pad byte. A reader that skips 3 bytes instead of 4 would
    // look for "data" one byte too early.
    Put32(s, 3);
    s += "abc";
    s += '\0';  // pad byte of the odd-sized chunk
    s += "data";
    // The declared size can exceed what follows, as in the case that claims 4000 bytes and holds
    // 8.
    Put32(s, dataSize);
    s += data;
    return s;
}

TEST(SoundTest, WavFilesAreReadOrRefused) {
    const TempFolder folder("kv-sound");
    const fs::path path = folder.Path() / "sound.wav";
    // None of the bytes is zero, so the string made from the literal keeps all 8.
    const std::string samples = "\x01\x02\x03\x04\x05\x06\x07\x08";
    const struct {
        const char* name;
        std::string bytes;
        bool ok;
        size_t dataBytes;
    } cases[] = {
        {"16-bit stereo", Wav(1, 2, 22050, 16, samples, 8), true, 8},
        {"8-bit mono", Wav(1, 1, 8000, 8, samples, 8), true, 8},
        {"data cut short plays what is there", Wav(1, 1, 8000, 16, samples, 4000), true, 8},
        {"not PCM", Wav(3, 1, 8000, 32, samples, 8), false, 0},
        {"12 bits", Wav(1, 1, 8000, 12, samples, 8), false, 0},
        {"no channels", Wav(1, 0, 8000, 16, samples, 8), false, 0},
        {"not a WAV file", std::string("RIFX") + std::string(40, 'x'), false, 0},
        {"empty", std::string(), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case truncates the same file, and the stream is closed by the end of the statement,
        // before the file is read.
        std::ofstream(path, std::ios::binary) << c.bytes;
        PcmSound sound;
        ASSERT_EQ(ReadWavFile(path.string(), sound), c.ok);
        if (c.ok) {
            EXPECT_EQ(sound.data.size(), c.dataBytes);
        }
    }
    PcmSound sound;
    EXPECT_FALSE(ReadWavFile((path.string() + ".missing"), sound));
}

TEST(SoundTest, TheAlarmToneLastsItsLength) {
    const PcmSound tone = MakeTone(200, 300);
    EXPECT_EQ(tone.channels, 1);
    EXPECT_EQ(tone.bitsPerSample, 16);
    // 300 ms at 8000 samples a second is 2400 samples, which at 2 bytes each makes 4800 bytes.
    EXPECT_EQ(tone.data.size(), static_cast<size_t>(tone.rate) * 300 / 1000 * 2);
    // 200 Hz at 8000 samples a second: a full period every 40 samples.
    auto sample = [&](size_t i) {
        // The low byte comes first, and the cast turns values from 0x8000 up into negative
        // samples.
        return static_cast<int16_t>(tone.data[2 * i] | tone.data[2 * i + 1] << 8);
    };
    EXPECT_EQ(sample(0), 0);
    // Sample 10 is a quarter of the 40-sample period, where a sine peaks; sample 30 is three
    // quarters, its lowest point.
    EXPECT_GT(sample(10), 11000);
    EXPECT_LT(sample(30), -11000);
}

}  // namespace
