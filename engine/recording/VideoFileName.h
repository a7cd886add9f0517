#pragma once
#include <cstdint>
#include <string>

// Where recordings go and how their names look, copied from the general settings.
struct VideoNaming {
    std::string nameStyle;    // "YYMMDD-HHMMSS", "Lookwright-YYMMDD-HHMMSS", "MMDD-HHMMSS"; other = the first
    std::string videoFolder;  // empty: the bare name
    std::string programFolder;  // cache segments go to its "Cache" folder
};

// The full path of a recording of display slot `slot` (0-based) for `purpose` ("video" for a
// manual recording, "motion", "period", "scheduler", "cache") started at `when` (seconds, shown
// in local time). Clips carry a letter before ".avi" (M, P, S); cache segments are always named
// "N-YYYYMMDD-HHMMSSC.avi" in the program folder's "Cache" folder, whatever the style, so the
// merge finds them. Empty for another purpose or when the local time cannot be read.
std::string MakeVideoFileName(int slot, const std::string& purpose, int64_t when, const VideoNaming& naming);
