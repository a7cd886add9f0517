#pragma once
#include <array>
#include <memory>
#include <optional>

#include "core/DisplaySlots.h"
#include "engine/alerts/ActionHolds.h"
#include "engine/alerts/AlertClip.h"
#include "engine/alerts/PeriodRule.h"
#include "engine/capture/CaptureDeviceTable.h"
#include "engine/motion/MotionReference.h"
#include "engine/recording/RecordPurpose.h"
#include "platform/media/Frame.h"

// The alert banks of a slot, in the order the once-a-second step ends their clips.
enum class ClipBank : int { Period = 0, Scheduler, Motion };
constexpr int kClipBankCount = 3;

// The bank whose clips a recording purpose writes; none for manual recordings and the cache.
inline std::optional<ClipBank> ClipBankOf(RecordPurpose purpose) {
    switch (purpose) {
        case RecordPurpose::Period:
            return ClipBank::Period;
        case RecordPurpose::Scheduler:
            return ClipBank::Scheduler;
        case RecordPurpose::Motion:
            return ClipBank::Motion;
        default:
            return std::nullopt;
    }
}

// How the log names the service of a bank's clips.
inline const char* ClipLogPrefix(ClipBank bank) {
    switch (bank) {
        case ClipBank::Period:
            return "[Period Alert Service] - ";
        case ClipBank::Scheduler:
            return "[Scheduler Alert Service] - ";
        case ClipBank::Motion:
            break;
    }
    return "[Motion Detection Alert Service] - ";
}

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
    int motionTick = 0;  // 0..9; the once-a-second work runs when it wraps to 0
    // Per device: the picture motion is measured against.
    std::array<MotionReference, kMaxCaptureDevices> reference;
};
