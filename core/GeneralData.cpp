/*
 * Sets field defaults first, then fills in and creates three folders.
 */
#include "core/GeneralData.h"

#include "core/DataFolders.h"

CGeneralData::CGeneralData() {
    ArchiveDefaults d;
    Fields(d);
    MakeDefaultDataFolders(m_strVideoFolder, m_strSnapshotFolder, m_strLogFolder);
}
