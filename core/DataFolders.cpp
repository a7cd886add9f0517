#include "core/DataFolders.h"

#include "core/AppPath.h"

void MakeDefaultDataFolders(std::string& video, std::string& snapshot, std::string& log) {
    const std::string dir = GetAppPath(0);  // ends with its one separator
    video = dir + "video_output";
    snapshot = dir + "snapshot_output";
    log = dir + "log";
    // An existing folder is the usual case; any failure is left for the users of the folder.
    for (const std::string* folder : {&video, &snapshot, &log}) MakeFolder(*folder);
}
