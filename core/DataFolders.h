#pragma once
#include <string>

// The default folders of recordings, snapshots and logs under the program folder, as both programs'
// general records start with them; each is created (the last level only, failures ignored).
void MakeDefaultDataFolders(std::string& video, std::string& snapshot, std::string& log);
