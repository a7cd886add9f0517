/*
 * Builds a recording's path in three steps: the purpose picks a letter, the start time is split
 * into local fields, and the style picks the pattern that joins them with the slot number counted
 * from 1.
 */
#include "engine/recording/VideoFileName.h"

#include <cstdio>
#include <ctime>

#include "core/HelperFunc.h"

namespace {

std::string JoinPath(std::string folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() != '/') folder += '/';
    return folder + name;
}

}  // namespace

std::string MakeVideoFileName(int slot, const std::string& purpose, int64_t when, const VideoNaming& naming) {
    // Null marks an unknown purpose and returns an empty path below, while "video" is valid with
    // an empty letter.
    const char* letter = purpose == "video"       ? ""
                         : purpose == "motion"    ? "M"
                         : purpose == "period"    ? "P"
                         : purpose == "scheduler" ? "S"
                         : purpose == "cache"     ? "C"
                                                  : nullptr;
    struct tm t {};
    if (!letter || !CHelperFunc::LocalTime(when, t)) return {};
    const int year = t.tm_year + 1900, month = t.tm_mon + 1;
    const bool cache = purpose == "cache";
    char name[96];
    // For slot 0 and "motion" at 14:07:09 on 5 March 2024, this style gives
    // "Lookwright-1-20240305-140709M.avi", the next "1-0305-140709M.avi" and the fallback
    // "1-20240305-140709M.avi".
    if (!cache && naming.nameStyle == "Lookwright-YYMMDD-HHMMSS")
        std::snprintf(name, sizeof name, "Lookwright-%d-%04d%02d%02d-%02d%02d%02d%s.avi", slot + 1, year,
                      month, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, letter);
    else if (!cache && naming.nameStyle == "MMDD-HHMMSS")
        std::snprintf(name, sizeof name, "%d-%02d%02d-%02d%02d%02d%s.avi", slot + 1, month, t.tm_mday,
                      t.tm_hour, t.tm_min, t.tm_sec, letter);
    else
        std::snprintf(name, sizeof name, "%d-%04d%02d%02d-%02d%02d%02d%s.avi", slot + 1, year, month,
                      t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, letter);
    if (cache) return JoinPath(JoinPath(naming.programFolder, "Cache"), name);
    return JoinPath(naming.videoFolder, name);
}
