#include "core/SysData.h"

#include "platform/app/Clock.h"

CSysData::CSysData() {
    ArchiveDefaults d;
    Fields(d);
    m_timePeriodStart = NowSeconds();
}

void CSysData::ClearStrings() { m_strReserved.clear(); }
