/*
 * Fills a new settings root with its defaults and the current time.
 */
#include "viewer/SysData.h"

#include "platform/app/Clock.h"

namespace kelview {

CSysData::CSysData() {
    ArchiveDefaults d;
    Fields(d);
    m_tCreated = NowSeconds();
}

}  // namespace kelview
