// Writes the default alert sound, a one-second two-tone alarm: soundgen <file.wav>.
#include <cstdio>

#include "platform/app/Sound.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen <file.wav>\n");
        return 2;
    }
    // High, low, high, low. Each tone holds a whole number of half periods, so every change of
    // pitch falls on a zero crossing and does not click.
    PcmSound alarm = MakeTone(960, 250);
    const PcmSound low = MakeTone(770, 250);
    const PcmSound high = alarm;
    for (const PcmSound* next : {&low, &high, &low})
        alarm.data.insert(alarm.data.end(), next->data.begin(), next->data.end());
    if (!WriteWavFile(argv[1], alarm)) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
