/*
 * Keeps one table row per alert action, tying the action to the camera fields that select and hold
 * it and to its log and scheduler texts. Callers look up a row and reach the camera's settings
 * through its member pointers, so one loop can serve every action. A separate rule decides whether
 * a measured motion level is strong enough to fire.
 */
#include "engine/alerts/AlertActions.h"

#include <algorithm>
#include <cctype>

namespace {
// Indexed by AlertAction.
const std::array<AlertActionInfo, kAlertActionCount> kInfo = {{
    {&CCameraData::m_bMotionVideo, &CCameraData::m_bPeriodVideo, &CCameraData::m_nVideoDelay,
     "Fire Video Alert", "-starts the recording video alert.", "- Starts the recording video alert."},
    {&CCameraData::m_bMotionSnap, &CCameraData::m_bPeriodSnap, &CCameraData::m_nSnapDelay,
     "Fire Snapshot Alert", "-starts the taking snapshots alert.", "- Starts the taking snapshots alert."},
    {&CCameraData::m_bMotionSound, &CCameraData::m_bPeriodSound, &CCameraData::m_nSoundDelay,
     "Fire Sound Alert", "-starts the playing sound alert.", "- Starts the playing sound alert."},
    {&CCameraData::m_bMotionRun, &CCameraData::m_bPeriodRun, &CCameraData::m_nRunDelay, "Fire Run Exe Alert",
     "-starts the running EXE alert.", "- Starts the running EXE alert."},
    {&CCameraData::m_bMotionEmail, &CCameraData::m_bPeriodEmail, &CCameraData::m_nEmailDelay,
     "Fire Email Alert", "-starts the sending email alert.", "- Starts the sending email alert."},
    {&CCameraData::m_bMotionFtp, &CCameraData::m_bPeriodFtp, &CCameraData::m_nFtpDelay, "Fire FTP Alert",
     "-starts the ftp upload alert.", "- Starts the ftp upload alert."},
    {&CCameraData::m_bMotionUrl, &CCameraData::m_bPeriodUrl, &CCameraData::m_nUrlDelay, "Fire URL Alert",
     "-starts the opening URL alert.", "- Starts the opening URL alert."},
}};
}  // namespace

// There is no range check: the action must be one of the enumerators, and the rows must stay in
// enum order.
const AlertActionInfo& InfoOf(AlertAction action) {
    return kInfo[static_cast<size_t>(action)];
}

std::optional<AlertAction> ActionOfSchedulerName(const std::string& name) {
    for (int a = 0; a < kAlertActionCount; ++a)
        if (name == kInfo[static_cast<size_t>(a)].schedulerName) return static_cast<AlertAction>(a);
    return std::nullopt;
}

bool MotionFires(double levelPercent, int sensitivity) {
    if (!(levelPercent >= 0)) return false;  // -1 for frames of different sizes, NaN
    // Cutting comes first, so the level must reach the next whole percent: with sensitivity 10, a
    // level of 10.9 becomes 10 and does not fire, while 11.0 does. Adding in 64 bits keeps the
    // largest int sensitivity from overflowing.
    return static_cast<int64_t>(levelPercent) >= int64_t{sensitivity} + 1;
}
