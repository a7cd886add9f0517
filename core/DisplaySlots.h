#pragma once
#include <cstdint>

// The display slots through which the hub addresses a camera.
constexpr int kSlotCount = 16;
// Slot numbers a command may carry: -1 (none) or 0..15.
inline bool IsSlotOrNone(int64_t slot) {
    return slot >= -1 && slot < kSlotCount;
}
inline bool IsSlot(int64_t slot) {
    return slot >= 0 && slot < kSlotCount;
}
