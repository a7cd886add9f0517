/*
 * Steps a tour through the slot map without keeping state: the caller passes the current slot and
 * stores the result. Going forward skips empty slots, while going back consults the map only when
 * it wraps.
 */
#include "engine/display/CameraTour.h"

int HighestFilledSlot(std::span<const int, kSlotCount> slotCamera, int otherwise) {
    for (int s = kSlotCount - 1; s >= 0; --s)
        if (slotCamera[static_cast<size_t>(s)] >= 0) return s;
    return otherwise;
}

int TourStepForward(std::span<const int, kSlotCount> slotCamera, int current, int cameras) {
    auto advance = [&](int s) {
        int next = s + 1;
        // With 3 cameras, slot 2 leads to 3, and slot 3 wraps to 0.
        return (s >= kSlotCount - 1 || next > cameras) ? 0 : next;
    };
    int slot = advance(current);
    // At most one round: with no filled slot the tour leaves the current slot as it was.
    for (int tries = 0; tries <= kSlotCount; ++tries) {
        // IsSlot comes first because a negative `current` can still be out of range after one
        // step.
        if (IsSlot(slot) && slotCamera[static_cast<size_t>(slot)] >= 0) return slot;
        slot = advance(slot);
    }
    return current;
}

int TourStepBackward(std::span<const int, kSlotCount> slotCamera, int current) {
    const int slot = current - 1;
    return slot < 0 ? HighestFilledSlot(slotCamera, current) : slot;
}
