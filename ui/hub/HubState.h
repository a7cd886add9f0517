#pragma once
#include <atomic>
#include <cstdint>

#include "ui/hub/HubMessages.h"

// The hub's per-slot state as the views may read it. Owned by the hub, written on the UI thread
// only; the views read it on the UI thread and write nothing but the tour flag and start.
struct HubSlotState {
    int slotCamera[kSlotCount];      // display slot -> camera index, -1 = empty
    int slotAlertOn[kSlotCount];     // 1 while the slot's alert services run
    int slotRecording[kSlotCount];   // 1 while a manual recording runs
    int slotMonitoring[kSlotCount];  // 1 while the web server publishes the slot
    enum DelayAction { kDelayAlert = 0, kDelayRecord = 1, kDelayMonitor = 2, kDelaySnapshot = 3 };
    int delayPending[4][kSlotCount];  // a delayed start of that action is pending for the slot
    int currentSlot = 0;
    int availableCameras = -1;
    int cycling = 0;         // the camera tour runs
    int64_t cycleStart = 0;  // start of the tour period, seconds

    HubSlotState() {
        for (int s = 0; s < kSlotCount; ++s) {
            slotCamera[s] = -1;
            slotAlertOn[s] = slotRecording[s] = slotMonitoring[s] = 0;
            for (auto& row : delayPending) row[s] = 0;
        }
    }
    // True when the slot shows no camera (out of range, -1, or mapped to none).
    bool IsEmptySlot(int slot) const { return !IsSlot(slot) || slotCamera[slot] < 0; }
};
