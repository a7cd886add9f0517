/*
 * Fills a new options record from the defaults listed in Fields, then sets the folder paths, which
 * Fields visits too.
 */
#include "viewer/GeneralData.h"

#include "core/DataFolders.h"

namespace kelview {

CGeneralData::CGeneralData() {
    ArchiveDefaults d;
    Fields(d);
    MakeDefaultDataFolders(m_strVideoFolder, m_strSnapshotFolder, m_strLogFolder);
}

}  // namespace kelview
