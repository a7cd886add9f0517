#pragma once
#include <ctime>
#include <string>

namespace kelview {

// Recording file of display slot `slot` (camera number slot + 1) at local time `when`, by the
// file-name style of the settings, behind `folder` + "/" (the bare name for an empty folder).
std::string MakeVideoFileName(int slot, const std::string& folder, const std::string& format,
                              const std::tm& when);
// The snapshot file likewise: the camera number, "-", then the style's date and time.
std::string MakeSnapshotFileName(int slot, const std::string& folder, const std::string& format,
                                 const std::tm& when);
// Local time now.
std::tm LocalNow();

}  // namespace kelview
