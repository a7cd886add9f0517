/*
 * Checks the helpers for URLs, ports, schedule entries, file names, dates, hour grids, camera
 * settings, disk space and program paths, mostly by tables of input and expected result. The date
 * tests share a fixture that sets the time zone to UTC and puts a fixed time in place of the
 * program's clock, so their results do not depend on when or where they run. The disk test
 * compares with the system's own df, and the path test sets an environment variable for its
 * duration.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "RecordVisitors.h"
#include "core/AppPath.h"
#include "core/CameraData.h"
#include "core/HelperFunc.h"
#include "platform/app/Clock.h"

namespace {
class UtcClock : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        // The C library takes over the changed TZ here; not all of its time functions read the
        // variable again by themselves.
        tzset();
    }
    // Takes the fixed time away again, so that it does not leak into later tests. TZ stays at UTC.
    void TearDown() override { SetClockForTest({}); }
    static void At(int64_t t) {
        // The time is captured by value because the clock function is called after At has
        // returned.
        SetClockForTest([t] { return t; });
    }
};

TEST(HelperFunc, ParseUrlTable) {
    struct Case {
        const char* url;
        const char* host;
        const char* path;
        const char* port;
    } cases[] = {
        {"http://cam.local:81/img/a.jpg", "cam.local", "img/a.jpg", "81"},
        {"cam.local", "cam.local", "", "80"},
        {"  http://10.0.0.2/snap.jpg  ", "10.0.0.2", "snap.jpg", "80"},
        {"HTTP://cam/x", "HTTP", "/cam/x",
         ""},  // upper-case prefix stays: "HTTP:" is a host and an empty port
        {"http://h:8080/", "h", "", "8080"},
        {"http://", "", "", "80"},
        {"http://h:/p", "h", "p", ""},
    };
    for (const auto& c : cases) {
        // The question marks show that all three outputs are written, even where the result is
        // empty.
        std::string host = "?", path = "?", port = "?";
        EXPECT_TRUE(CHelperFunc::ParseUrl(c.url, host, path, port));
        EXPECT_EQ(host, c.host) << c.url;
        EXPECT_EQ(path, c.path) << c.url;
        EXPECT_EQ(port, c.port) << c.url;
    }
}

// Only digits for 1 to 65535 pass. Blanks are not trimmed here, and -1 stands for a refusal.
TEST(HelperFunc, PortNumberRefusesWhatCannotBeAPort) {
    EXPECT_EQ(CHelperFunc::PortNumber("80"), 80);
    EXPECT_EQ(CHelperFunc::PortNumber("65535"), 65535);
    for (const char* bad : {"", "0", "65536", "8o", "-1", "999999", " 80"})
        EXPECT_EQ(CHelperFunc::PortNumber(bad), -1) << bad;
}

TEST(HelperFunc, SplitScheduleEntry) {
    std::string dt = "keep", action = "keep", state = "keep";
    CHelperFunc::SplitScheduleEntry("2026-01-02|10:30|snap|Ready", dt, action, state);
    EXPECT_EQ(dt, "2026-01-02 10:30");
    EXPECT_EQ(action, "snap");
    EXPECT_EQ(state, "Ready");
    // With three parts the last one is the state and the action is left as the caller had it,
    // which "keep" makes visible. The first two parts are still joined by a blank.
    dt = action = state = "keep";
    CHelperFunc::SplitScheduleEntry("a|b|c", dt, action, state);
    EXPECT_EQ(dt, "a b");
    EXPECT_EQ(action, "keep");
    EXPECT_EQ(state, "c");
}

TEST(HelperFunc, GetFileNameFromPath) {
    std::string name = "x";
    EXPECT_TRUE(CHelperFunc::GetFileNameFromPath("/a/b/c.avi", name));
    EXPECT_EQ(name, "c.avi");
    EXPECT_TRUE(CHelperFunc::GetFileNameFromPath("C:\\v\\d.avi/e", name));
    EXPECT_EQ(name, "d.avi/e");  // a backslash wins over a later '/'
    // Without a separator the call fails and empties the name; it does not hand back the whole
    // input.
    EXPECT_FALSE(CHelperFunc::GetFileNameFromPath("plain", name));
    EXPECT_EQ(name, "");
}

TEST_F(UtcClock, DatesAcrossMidnightAndMonthEnds) {
    struct Case {
        int64_t t;
        const char* date;
        const char* time;
        // Counted from Sunday as 1, so Wednesday is 4. The hour grids count Sunday as 0.
        int weekday;
    } cases[] = {
        {1706745599, "2024-01-31", "23:59:59", 4},                                             // Wednesday
        {1706745600, "2024-02-01", "00:00:00", 5}, {1709164800, "2024-02-29", "00:00:00", 5},  // leap day
        {1735689599, "2024-12-31", "23:59:59", 3}, {1735689600, "2025-01-01", "00:00:00", 4},
    };
    for (const auto& c : cases) {
        At(c.t);
        EXPECT_EQ(CHelperFunc::FormatNowDate(), c.date);
        EXPECT_EQ(CHelperFunc::FormatNowTimeSec(), c.time);
        EXPECT_EQ(CHelperFunc::GetWeekDay(), c.weekday);
        // Parsing goes the other way and must return the very second the strings came from.
        EXPECT_EQ(CHelperFunc::ParseDateTime(c.date, c.time), c.t);
    }
}

// A missing date means today. A missing time means midnight when a date is given, but the current
// time when both are missing. One-digit hours and minutes are accepted: "7:5" is 25500 seconds
// after midnight.
TEST_F(UtcClock, ParseDateTimeFillsMissingParts) {
    At(1706788800);  // 2024-02-01 12:00:00
    EXPECT_EQ(CHelperFunc::ParseDateTime("", ""), 1706788800);
    EXPECT_EQ(CHelperFunc::ParseDateTime("", "7:5"), 1706745600 + 7 * 3600 + 5 * 60);
    EXPECT_EQ(CHelperFunc::ParseDateTime("2024-03-01", ""), 1709251200);
    EXPECT_EQ(CHelperFunc::FormatNowDateTime(), "2024-02-01 12:00");
    EXPECT_EQ(CHelperFunc::FormatNowTime(), "12:00");
}

TEST_F(UtcClock, HourGridAtTheWeeksEdges) {
    // One cell an hour, 7 times 24, from Sunday 00:00: Saturday 23:00 is 6 * 24 + 23 = 167.
    // Minutes do not count, so 00:30 still reads cell 0.
    int32_t grid[168] = {};
    grid[0] = 1;                              // Sunday 00:00
    grid[167] = 1;                            // Saturday 23:00
    const int64_t sunday0030 = 1704587400;    // 2024-01-07 00:30, a Sunday
    const int64_t saturday2359 = 1705190399;  // 2024-01-13 23:59:59
    EXPECT_TRUE(CHelperFunc::IsGridHour(grid, sunday0030));
    EXPECT_TRUE(CHelperFunc::IsGridHour(grid, saturday2359));
    EXPECT_FALSE(CHelperFunc::IsGridHour(grid, sunday0030 + 3600));
    grid[0] = 2;  // only exactly 1 allows
    EXPECT_FALSE(CHelperFunc::IsGridHour(grid, sunday0030));
}

// The same rule on the camera's two-dimensional grid, with the time taken from the clock instead
// of an argument. The Monday case meets a cell holding 2, which is not enough.
TEST_F(UtcClock, AlertHourReadsTheCamerasGridRowBySunday) {
    CCameraData cam;
    cam.m_hourGrid[0][0] = 1;   // Sunday 00:00
    cam.m_hourGrid[6][23] = 1;  // Saturday 23:00
    cam.m_hourGrid[1][2] = 2;   // Monday 02:00, not exactly 1
    struct Case {
        int64_t t;
        bool allowed;
    } cases[] = {
        {1704587400, true},                  // 2024-01-07 00:30, a Sunday
        {1705190399, true},                  // 2024-01-13 23:59:59, a Saturday
        {1704587400 + 3600, false},          // Sunday 01:30
        {1704587400 + 86400 + 7200, false},  // Monday 02:30
    };
    for (const auto& c : cases) {
        At(c.t);
        EXPECT_EQ(CHelperFunc::IsAlertHour(cam), c.allowed) << c.t;
    }
}

TEST(HelperFunc, CopyCameraSettingsCopiesItsFieldsAndNothingElse) {
    CCameraData src;
    Scrambler s;
    src.Fields(s);
    // Built like dest, so it holds the values that a field left alone by the copy must still have.
    // The checks can tell copied from kept only where src differs from these.
    const CCameraData before;  // the destination as it was
    CCameraData dest;
    CHelperFunc::CopyCameraSettings(dest, src);

    // Copied: identity, device and connection, alert settings, scheduler, intervals, DMO choice.
    EXPECT_EQ(dest.m_nSensitivity, src.m_nSensitivity);
    EXPECT_EQ(dest.m_nDetectInterval, src.m_nDetectInterval);
    // A loop over member pointers needs one type for all of them, so fields of different types are
    // compared in separate loops or on their own.
    for (auto m : {&CCameraData::m_nVideoDelay, &CCameraData::m_nSnapDelay, &CCameraData::m_nSoundDelay,
                   &CCameraData::m_nRunDelay, &CCameraData::m_nEmailDelay, &CCameraData::m_nFtpDelay,
                   &CCameraData::m_nUrlDelay, &CCameraData::m_bEnabled, &CCameraData::m_nIpPort,
                   &CCameraData::m_bSchedulerOn, &CCameraData::m_bCheckedHoursOnly, &CCameraData::m_nSpare1,
                   &CCameraData::m_nDeviceIndex, &CCameraData::m_nViewType, &CCameraData::m_bDmoCodec})
        EXPECT_EQ(dest.*m, src.*m);
    for (auto m : {&CCameraData::m_strName, &CCameraData::m_strType, &CCameraData::m_strDeviceDesc,
                   &CCameraData::m_strDeviceName, &CCameraData::m_strDevicePath, &CCameraData::m_strSpare1,
                   &CCameraData::m_strUrl, &CCameraData::m_strStatus, &CCameraData::m_strAddedTime,
                   &CCameraData::m_strIpUser, &CCameraData::m_strIpPassword, &CCameraData::m_strSpare2})
        EXPECT_EQ(dest.*m, src.*m);
    EXPECT_EQ(dest.m_schedulerEvents, src.m_schedulerEvents);
    EXPECT_EQ(dest.m_clsidEncoder, src.m_clsidEncoder);
    // The alert settings are compared through the lines a visitor collects from each side's
    // fields, which covers what Fields passes on without naming it here.
    ValueDump a, b;
    dest.m_alertType.Fields(a);
    src.m_alertType.Fields(b);
    EXPECT_EQ(a.lines, b.lines);

    // Kept: grid, switches and actions, period rule, caption, sizes, codec name and codes, pre-event.
    EXPECT_EQ(std::memcmp(dest.m_hourGrid, before.m_hourGrid, sizeof dest.m_hourGrid), 0);
    for (auto m :
         {&CCameraData::m_bMotionAlerts, &CCameraData::m_bSchedulerAlerts, &CCameraData::m_bPeriodAlerts,
          &CCameraData::m_bMotionSound, &CCameraData::m_bPeriodFtp, &CCameraData::m_nPeriodKind,
          &CCameraData::m_nPeriodMinute, &CCameraData::m_crTextColor, &CCameraData::m_nDateTimePos,
          &CCameraData::m_nVideoSize, &CCameraData::m_nSnapSize, &CCameraData::m_nFontSize,
          &CCameraData::m_bShowName, &CCameraData::m_fccHandler, &CCameraData::m_fccType,
          &CCameraData::m_nPreEventSeconds, &CCameraData::m_bCacheForButtons})
        EXPECT_EQ(dest.*m, before.*m);
    // These are a new camera's own values written out, so changing such a default breaks this test
    // too.
    EXPECT_EQ(dest.m_strCodecName, "Microsoft Video 1");
    EXPECT_EQ(dest.m_strFontName, "Arial");
    EXPECT_EQ(dest.m_strCaptionMessage, "");
}

TEST(HelperFunc, FreeSpaceAgreesWithDf) {
    const char* dir = "/tmp";
    int64_t ours = CHelperFunc::GetFreeDiskSpaceKB(dir);
    // Rules out the -1 that stands for failure before the number is compared.
    ASSERT_GT(ours, 0);
    // df's "avail" excludes the root reserve, ours includes it: ours >= df, within the reserve.
    FILE* p = popen("df -k --output=avail /tmp | tail -1", "r");
    ASSERT_NE(p, nullptr);
    long long df = -1;
    // tail has cut off df's heading, so the number is the first thing to read.
    ASSERT_EQ(fscanf(p, "%lld", &df), 1);
    pclose(p);
    // The allowance is 65536 KB, or 64 MiB. There is no upper bound, as the size of the reserve is
    // not known here.
    EXPECT_GE(ours + 1024 * 64, df);  // allow for writes in between
    EXPECT_EQ(CHelperFunc::GetFreeDiskSpaceKB("/no/such/folder"), -1);
}

TEST(AppPath, ModesJoinWithOneSeparator) {
    // Given without a final slash: mode 0 adds it, and the other two modes append their name after
    // it.
    setenv("KELVANE_PROGRAM_DIR", "/opt/kv", 1);
    EXPECT_EQ(GetAppPath(0), "/opt/kv/");
    EXPECT_EQ(GetAppPath(1), "/opt/kv/webserver");
    EXPECT_EQ(GetAppPath(2), "/opt/kv/SysData.dat");
    // An unknown mode must leave the caller's string alone, which only shows if it holds something
    // beforehand.
    std::string keep = "unchanged";
    GetAppPath(3, keep);
    EXPECT_EQ(keep, "unchanged");
    // The variable belongs to the whole process, so later tests would otherwise see this folder.
    unsetenv("KELVANE_PROGRAM_DIR");
}
}  // namespace
