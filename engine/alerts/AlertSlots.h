#pragma once
#include <array>

#include "engine/HubMessages.h"
#include "engine/alerts/ActionHolds.h"
#include "engine/alerts/AlertClip.h"
#include "engine/alerts/PeriodRule.h"
#include "engine/capture/CaptureDeviceTable.h"
#include "platform/media/Frame.h"

// The alert banks of a slot, in the order the once-a-second step ends their clips.
enum class ClipBank : int { Period = 0, Scheduler, Motion };
constexpr int kClipBankCount = 3;

// The alert engine's state of one display slot.
struct AlertSlot {
    ActionHolds holds;
    int firstMotionTick = 1;  // the next motion tick only takes the reference frame
    PeriodRuleState period;
    std::array<AlertClip, kClipBankCount> clips;
    AlertClip& Clip(ClipBank bank) { return clips[static_cast<size_t>(bank)]; }
};

// The alert engine's state in the hub. UI thread.
struct AlertState {
    std::array<AlertSlot, kSlotCount> bySlot;
    int motionTick = 0;                               // 0..9; the once-a-second work runs when it wraps to 0
    std::array<Frame, kMaxCaptureDevices> reference;  // per device: the frame motion is measured against
};
