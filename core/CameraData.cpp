/*
 * Fills and clears a camera record by running visitors over its field list, and decides whether
 * the camera is usable.
 */
#include "core/CameraData.h"

#include <algorithm>
#include <cctype>

#include "core/ArchiveStringClearer.h"

CCameraData::CCameraData() {
    ArchiveDefaults d;
    Fields(d);
    // Runs last, so for these alert flags it overrides the defaults given in Fields.
    SetDefaultAlertActions();
}

void CCameraData::SetDefaultAlertActions() {
    m_bMotionSound = 1;
    m_bMotionSnap = 1;
    m_bMotionVideo = m_bMotionEmail = m_bMotionRun = m_bMotionUrl = m_bMotionClient = m_bMotionFtp = 0;
    m_bPeriodSound = m_bPeriodVideo = m_bPeriodSnap = m_bPeriodEmail = 0;
    m_bPeriodRun = m_bPeriodUrl = m_bPeriodClient = m_bPeriodFtp = 0;
}

void CCameraData::ClearStrings() {
    ArchiveStringClearer c;
    Fields(c);
}

bool CCameraData::IsEnabledAndAvailable() const {
    std::string s = m_strStatus;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    // The flag must be exactly 1, and the status must match in full, without extra spaces.
    return m_bEnabled == 1 && s == "available";
}
