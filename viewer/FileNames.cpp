/*
 * Builds the file names of recordings and snapshots from a camera slot, a folder, a format name
 * and a broken-down time. A format that is not recognised gets the four-digit-year form without a
 * prefix.
 */
#include "viewer/FileNames.h"

#include <cstdio>

#include "platform/app/Clock.h"

namespace kelview {
namespace {
std::string InFolder(const std::string& folder, const std::string& name) {
    // An empty folder gives the bare name; a "/" in front would point to the root.
    return folder.empty() ? name : folder + "/" + name;
}
}  // namespace

std::string MakeVideoFileName(int slot, const std::string& folder, const std::string& format,
                              const std::tm& t) {
    char name[128];
    const int camera = slot + 1;
    // Slot 2 on 5 March at 14:07:09 gives "3-0305-140709.avi"; with no year in it, the same name
    // can come up again a year later.
    if (format == "MMDD-HHMMSS")
        std::snprintf(name, sizeof name, "%d-%02d%02d-%02d%02d%02d.avi", camera, t.tm_mon + 1, t.tm_mday,
                      t.tm_hour, t.tm_min, t.tm_sec);
    else
        std::snprintf(name, sizeof name, "%s%d-%04d%02d%02d-%02d%02d%02d.avi",
                      format == "Lookwright-YYMMDD-HHMMSS" ? "Lookwright-" : "", camera, t.tm_year + 1900,
                      t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return InFolder(folder, name);
}

std::string MakeSnapshotFileName(int slot, const std::string& folder, const std::string& format,
                                 const std::tm& t) {
    char name[128];
    const int camera = slot + 1;
    // In the longer form the prefix follows the camera number, "3-Lookwright-2024...", while video
    // names put it first, "Lookwright-3-2024...".
    if (format == "MMDD-HHMMSS")
        std::snprintf(name, sizeof name, "%d-%02d%02d-%02d%02d%02d.jpg", camera, t.tm_mon + 1, t.tm_mday,
                      t.tm_hour, t.tm_min, t.tm_sec);
    else
        std::snprintf(name, sizeof name, "%d-%s%04d%02d%02d-%02d%02d%02d.jpg", camera,
                      format == "Lookwright-YYMMDD-HHMMSS" ? "Lookwright-" : "", t.tm_year + 1900,
                      t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return InFolder(folder, name);
}

std::tm LocalNow() {
    std::time_t now = static_cast<std::time_t>(NowSeconds());
    std::tm t{};
    // The result goes into the local t, not into the static buffer that localtime shares between
    // threads.
    localtime_r(&now, &t);
    return t;
}

}  // namespace kelview
