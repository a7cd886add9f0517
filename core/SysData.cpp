/*
 * One Fields walk does both jobs here: one visitor sets defaults, another empties every string.
 */
#include "core/SysData.h"

#include "core/ArchiveStringClearer.h"
#include "platform/app/Clock.h"

CSysData::CSysData() {
    ArchiveDefaults d;
    Fields(d);
    m_timePeriodStart = NowSeconds();
    m_logLines.SetFolder(m_general.m_strLogFolder);
}

void CSysData::ClearStrings() {
    ArchiveStringClearer c;
    Fields(c);
}
