/*
 * Reads, writes, makes and plays uncompressed sound. ReadWavFile and MakeTone both fill a
 * PcmSound, which WriteWavFile can store and PlaySound can play. PlaySound opens and configures
 * the device on the caller's thread, so failures are returned at once, then hands the device to a
 * new thread that feeds it and closes it. One player has at most one such thread: a new sound
 * first stops and joins the old one.
 */
#include "platform/app/Sound.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/app/NamedThread.h"

namespace {
uint32_t Le32(const uint8_t* p) {
    // The top byte is widened to unsigned before the shift; as a plain int, a value of 0x80 or
    // more would reach the sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

constexpr size_t kMaxWavBytes = 64u << 20;  // an alert sound is short

// Doubles as the check for supported sample sizes, both when reading and when playing. The 24-bit
// format is the packed one of three bytes a sample, which matches the bitsPerSample / 8 used for
// the frame size.
snd_pcm_format_t FormatOf(int bits) {
    switch (bits) {
        case 8:
            return SND_PCM_FORMAT_U8;
        case 16:
            return SND_PCM_FORMAT_S16_LE;
        case 24:
            return SND_PCM_FORMAT_S24_3LE;
        case 32:
            return SND_PCM_FORMAT_S32_LE;
        default:
            return SND_PCM_FORMAT_UNKNOWN;
    }
}
}  // namespace

bool ReadWavFile(const std::string& path, PcmSound& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || bytes.size() > kMaxWavBytes || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    // Filled apart from `out`, so a failed read leaves the caller's sound as it was.
    PcmSound s;
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + pos;
        const size_t size = Le32(chunk + 4);
        const size_t body = pos + 8;
        if (size > bytes.size() - body) {
            // A data chunk cut short (a file still being written) plays what is there.
            if (std::memcmp(chunk, "data", 4) != 0) return false;
        }
        // With 1000 bytes claimed and 600 left, a data chunk yields 600; other chunks have been
        // refused by now if they were cut.
        const size_t avail = std::min(size, bytes.size() - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // Offsets count from the chunk's start, with its 8-byte header: format at 8, channels
            // at 10, rate at 12, bits at 22. The 16 bytes required reach just past the last of
            // these.
            if (avail < 16 || Le16(chunk + 8) != 1) return false;  // PCM only
            s.channels = Le16(chunk + 10);
            s.rate = static_cast<int>(Le32(chunk + 12));
            s.bitsPerSample = Le16(chunk + 22);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return false;
            s.data.assign(bytes.begin() + static_cast<ptrdiff_t>(body),
                          bytes.begin() + static_cast<ptrdiff_t>(body + avail));
            break;
        }
        // Chunks start at even offsets, so an odd length is followed by one padding byte: a body
        // of 17 bytes moves on by 18.
        pos = body + avail + (avail & 1);
    }
    if (!haveFormat || s.channels < 1 || s.channels > 8 || s.rate < 1000 || s.rate > 384000 ||
        FormatOf(s.bitsPerSample) == SND_PCM_FORMAT_UNKNOWN)
        return false;
    out = std::move(s);
    return true;
}

bool WriteWavFile(const std::string& path, const PcmSound& sound) {
    std::string head = "RIFF";
    // Appends the low `bytes` bytes of v, lowest first, whatever the machine's byte order:
    // put(0x1234, 2) adds 34 12.
    const auto put = [&head](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) head += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    const auto dataBytes = static_cast<uint32_t>(sound.data.size());
    const auto blockAlign = static_cast<uint32_t>(sound.channels * sound.bitsPerSample / 8);
    const uint32_t pad = dataBytes & 1;
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36. Five data bytes give 36 + 5 + 1 = 42, in a file of 50 bytes.
    put(36 + dataBytes + pad, 4);
    head += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(static_cast<uint32_t>(sound.channels), 2);
    put(static_cast<uint32_t>(sound.rate), 4);
    put(static_cast<uint32_t>(sound.rate) * blockAlign, 4);
    put(blockAlign, 2);
    put(static_cast<uint32_t>(sound.bitsPerSample), 2);
    head += "data";
    // The data size is written without the padding byte, which only the RIFF size counts.
    put(dataBytes, 4);

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
    out.write(reinterpret_cast<const char*>(sound.data.data()), static_cast<std::streamsize>(dataBytes));
    if (pad) out.put('\0');
    // Closing flushes the buffer, so a disk that fills up at the end still shows in the stream
    // state tested next.
    out.close();
    return static_cast<bool>(out);
}

PcmSound MakeTone(int hz, int ms) {
    PcmSound s{1, 8000, 16, {}};
    // 250 ms at 8000 samples a second gives 2000 samples, 4000 bytes. A negative length gives an
    // empty sound.
    const int n = std::max(0, ms) * s.rate / 1000;
    s.data.resize(static_cast<size_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
        const auto v = static_cast<int16_t>(12000 * std::sin(2 * M_PI * hz * i / s.rate));
        s.data[static_cast<size_t>(i) * 2] = static_cast<uint8_t>(v & 0xff);
        s.data[static_cast<size_t>(i) * 2 + 1] = static_cast<uint8_t>((v >> 8) & 0xff);
    }
    return s;
}

SoundPlayer::~SoundPlayer() {
    Stop();
}

// When this returns, the playing thread has closed its device. With no thread started, both steps
// do nothing.
void SoundPlayer::Stop() {
    m_thread.request_stop();
    if (m_thread.joinable()) m_thread.join();
}

bool SoundPlayer::PlayWavFile(const std::string& path) {
    PcmSound sound;
    return ReadWavFile(path, sound) && PlaySound(sound);
}

bool SoundPlayer::PlaySound(const PcmSound& sound) {
    const snd_pcm_format_t format = FormatOf(sound.bitsPerSample);
    if (format == SND_PCM_FORMAT_UNKNOWN || sound.channels < 1) return false;
    // Must come before the open: the earlier sound may still hold the device, and assigning
    // m_thread later needs the old thread finished.
    Stop();
    snd_pcm_t* pcm = nullptr;
    // Non-blocking open: a busy device fails at once instead of holding the UI thread.
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
    // Back to blocking mode, so that the thread's writes wait for room in the device's buffer. The
    // last arguments allow resampling in software and ask for 200000 microseconds of latency.
    if (snd_pcm_nonblock(pcm, 0) < 0 ||
        snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(sound.channels),
                           static_cast<unsigned>(sound.rate), 1, 200000) < 0) {
        snd_pcm_close(pcm);
        return false;
    }
    // The thread owns `pcm` from here and works on its own copy of the sound, so the caller's may
    // go away at once.
    m_thread = StartNamedThread("sound: play", [pcm, sound](std::stop_token stop) {
        const size_t frameBytes =
            static_cast<size_t>(sound.channels) * static_cast<size_t>(sound.bitsPerSample / 8);
        // ALSA counts in frames, one sample for each channel: 16-bit stereo has 4 bytes a frame.
        // Bytes that don't fill a last frame are left out.
        const size_t total = sound.data.size() / frameBytes;
        const size_t chunk = static_cast<size_t>(sound.rate) / 20;  // 50 ms between looks at the stop token
        size_t done = 0;
        while (done < total && !stop.stop_requested()) {
            const size_t n = std::min(chunk, total - done);
            snd_pcm_sframes_t w = snd_pcm_writei(pcm, sound.data.data() + done * frameBytes, n);
            // After an underrun or a suspend, a successful recovery returns 0, so `done` stays put
            // and the same frames are written again.
            if (w < 0) w = snd_pcm_recover(pcm, static_cast<int>(w), 1);
            if (w < 0) break;
            done += static_cast<size_t>(w);
        }
        // A stop throws away what is still queued; a sound that ran to its end is played out
        // before the device closes.
        if (stop.stop_requested())
            snd_pcm_drop(pcm);
        else
            snd_pcm_drain(pcm);
        snd_pcm_close(pcm);
    });
    return true;
}
