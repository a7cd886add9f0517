#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/CameraData.h"

// The seven alert actions, numbered in the order of their holds.
enum class AlertAction : int { Video = 0, Snapshot, Sound, Run, Email, Ftp, Url };
constexpr int kAlertActionCount = 7;

// The order motion and period firing call the selected actions in.
constexpr std::array<AlertAction, kAlertActionCount> kAlertFiringOrder = {
    AlertAction::Snapshot, AlertAction::Ftp,   AlertAction::Url,  AlertAction::Sound,
    AlertAction::Run,      AlertAction::Email, AlertAction::Video};

// What selects, holds and names one action in the camera record and the log.
struct AlertActionInfo {
    int32_t CCameraData::*motionField;  // 1: motion fires it
    int32_t CCameraData::*periodField;  // 1: the period rule fires it
    int32_t CCameraData::*delayField;   // seconds a motion firing holds it
    const char* schedulerName;          // a scheduler entry's action text
    const char* logText;                // after the camera name in motion and period lines
    const char* schedulerLogText;       // after the camera name in scheduler lines
};

const AlertActionInfo& InfoOf(AlertAction action);
// The action a scheduler entry names (exact text); none for any other text.
std::optional<AlertAction> ActionOfSchedulerName(const std::string& name);

// Whether a motion level in percent, cut to a whole number, lies above the sensitivity.
bool MotionFires(double levelPercent, int sensitivity);
