#include "core/GeneralData.h"

#include <sys/stat.h>

#include "core/AppPath.h"

CGeneralData::CGeneralData() {
    ArchiveDefaults d;
    Fields(d);
    const std::string dir = GetAppPath(0);  // ends with its one separator
    m_strVideoFolder = dir + "video_output";
    m_strSnapshotFolder = dir + "snapshot_output";
    m_strLogFolder = dir + "log";
    // An existing folder is the usual case; any failure is left for the users of the folder.
    for (const std::string* folder : {&m_strVideoFolder, &m_strSnapshotFolder, &m_strLogFolder})
        ::mkdir(folder->c_str(), 0755);
}
