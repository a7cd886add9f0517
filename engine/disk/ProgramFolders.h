#pragma once
#include <string>

#include "core/GeneralData.h"

// Makes the folders a run saves into: the video and snapshot folders of `general`, the log folder
// (set to `programFolder`/log) and the cache's.
void MakeProgramFolders(CGeneralData& general, const std::string& programFolder);
