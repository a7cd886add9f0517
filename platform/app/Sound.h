#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// PCM samples ready for a sound device. A value.
struct PcmSound {
    int channels = 0;
    int rate = 0;
    int bitsPerSample = 0;  // 8 (unsigned), 16, 24 or 32 (signed little-endian)
    std::vector<uint8_t> data;
};

// Reads a PCM WAV file (RIFF "WAVE", format 1); false for anything else or a damaged file.
bool ReadWavFile(const std::string& path, PcmSound& out);
// Writes `sound` as a PCM WAV file, replacing `path`; false when it cannot be written whole.
bool WriteWavFile(const std::string& path, const PcmSound& sound);
// A sine tone of `hz` for `ms` milliseconds, mono, 16 bits at 8000 samples a second.
PcmSound MakeTone(int hz, int ms);

// Plays sounds on the default ALSA device on a thread of its own ("sound: play"), so the caller
// never waits for a sound's end. A new sound stops one still playing. UI thread.
class SoundPlayer {
public:
    SoundPlayer() = default;
    ~SoundPlayer();  // stops the sound and joins the thread
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Opens the device for the sound and starts playing it; false (nothing played) when the file
    // is not a readable PCM WAV file or no sound device opens.
    bool PlayWavFile(const std::string& path);
    bool PlaySound(const PcmSound& sound);
    // Stops the sound playing, if any.
    void Stop();

private:
    std::jthread m_thread;
};
