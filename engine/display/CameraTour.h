#pragma once
#include <span>

#include "core/DisplaySlots.h"

// The camera tour's steps over the slot map (each slot's camera index, -1 for none). Pure.

// The highest slot that has a camera; `otherwise` when none has one.
int HighestFilledSlot(std::span<const int, kSlotCount> slotCamera, int otherwise);
// The slot after `current` that has a camera, wrapping to 0 past the last slot or past `cameras`;
// `current` when no slot has one.
int TourStepForward(std::span<const int, kSlotCount> slotCamera, int current, int cameras);
// The slot before `current`; below 0 the highest slot with a camera (or `current` when none).
int TourStepBackward(std::span<const int, kSlotCount> slotCamera, int current);
