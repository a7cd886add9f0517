/*
 * Takes the video and snapshot paths as `general` holds them, but derives the log path and stores
 * it there.
 */
#include "engine/disk/ProgramFolders.h"

#include "core/AppPath.h"

void MakeProgramFolders(CGeneralData& general, const std::string& programFolder) {
    MakeFolder(general.m_strVideoFolder);
    MakeFolder(general.m_strSnapshotFolder);
    general.m_strLogFolder = programFolder + "/log";
    MakeFolder(general.m_strLogFolder);
    MakeFolder(programFolder + "/Cache");
}
