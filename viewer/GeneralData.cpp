#include "viewer/GeneralData.h"

#include "core/AppPath.h"

namespace kelview {

CGeneralData::CGeneralData() {
    ArchiveDefaults d;
    Fields(d);
    const std::string dir = GetAppPath(0);  // ends with its one separator
    m_strVideoFolder = dir + "video_output";
    m_strSnapshotFolder = dir + "snapshot_output";
    m_strLogFolder = dir + "log";
    for (const std::string* folder : {&m_strVideoFolder, &m_strSnapshotFolder, &m_strLogFolder})
        MakeFolder(*folder);
}

}  // namespace kelview
