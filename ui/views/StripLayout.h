#pragma once

// The four strip layouts of the split views of both programs, by their skin (layout) id, in the
// column order of the split views' placement tables.
enum Strip { k4h, k4v, k3h, k3v, kStrips };

inline Strip StripOf(int skinId) {
    switch (skinId) {
        case 638:
            return k4h;
        case 639:
            return k4v;
        case 637:
            return k3v;
        default:
            return k3h;
    }
}
