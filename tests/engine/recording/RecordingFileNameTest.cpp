/*
 * Checks the path built for a video file from a slot, a purpose, a time and the settings. One
 * table of cases runs against a single fixed moment, so the expected strings differ only through
 * style, folder, slot and purpose.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "engine/recording/VideoFileName.h"
#include "tests/kit/CivilTime.h"

namespace {

// 2024-03-05 07:08:09 in local time.
int64_t When() {
    // Built from local civil time because the names spell local time; the expected digits then
    // hold in whatever time zone the test runs.
    return LocalSeconds(2024, 3, 5, 7, 8, 9);
}

TEST(RecordingFileName, FollowsTheStyleThePurposeAndTheFolder) {
    const struct {
        const char* style;
        const char* folder;
        // Counted from zero, while the name counts from one: slot 15 gives "16".
        int slot;
        const char* purpose;
        // Empty where the purpose yields no name; purposes match by exact case, so "Video" gives
        // none though "video" does.
        const char* expected;
    } cases[] = {
        {"MMDD-HHMMSS", "/v", 0, "motion", "/v/1-0305-070809M.avi"},
        {"YYMMDD-HHMMSS", "/v", 2, "video", "/v/3-20240305-070809.avi"},
        {"Lookwright-YYMMDD-HHMMSS", "/v", 15, "scheduler", "/v/Lookwright-16-20240305-070809S.avi"},
        {"Lookwright-YYMMDD-HHMMSS", "/v", 0, "video", "/v/Lookwright-1-20240305-070809.avi"},
        {"", "/v", 4, "period", "/v/5-20240305-070809P.avi"},
        {"yymmdd-hhmmss", "/v", 0, "video", "/v/1-20240305-070809.avi"},  // unknown: the four-digit year
        {"MMDD-HHMMSS", "", 1, "video", "2-0305-070809.avi"},             // no folder: the bare name
        {"YYMMDD-HHMMSS", "/v/", 0, "video", "/v/1-20240305-070809.avi"},
        // Segments of the cache keep one form and one place, whatever the style and video folder.
        {"MMDD-HHMMSS", "/v", 0, "cache", "/prog/Cache/1-20240305-070809C.avi"},
        {"Lookwright-YYMMDD-HHMMSS", "", 9, "cache", "/prog/Cache/10-20240305-070809C.avi"},
        {"YYMMDD-HHMMSS", "/v", 0, "snapshot", ""},
        {"YYMMDD-HHMMSS", "/v", 0, "Video", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeVideoFileName(c.slot, c.purpose, When(), {c.style, c.folder, "/prog/"}), c.expected)
            << c.style << " " << c.purpose << " folder '" << c.folder << "'";
    }
}

}  // namespace
