#include "core/RemoteMonitorData.h"

#include "core/AppPath.h"

CRemoteMonitorData::CRemoteMonitorData() {
    ArchiveDefaults d;
    Fields(d);
    m_strHomeDir = GetAppPath(1);
}
