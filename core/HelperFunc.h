#pragma once
#include <cstdint>
#include <string>

class CCameraData;

// Small stateless services shared by kelvane and kelview. Local time is read from the clock at
// each call (one read per call). Weekdays are 1 = Sunday .. 7 = Saturday.
class CHelperFunc {
public:
    // Size of an existing file; 0 when it cannot be opened.
    static int64_t FileSize(const std::string& path);
    // Today's weekday 1..7; 0 when the local time cannot be read.
    static int GetWeekDay();
    // Current hour 0..23 / minute 0..59; -1 when unavailable.
    static int GetHour();
    static int GetMinute();
    // Whether a weekly grid (7 rows from Sunday x 24 hours, a cell of exactly 1 allows) allows
    // the hour of `when`; the grid is a flat day-major array of 168 cells.
    static bool IsGridHour(const int32_t* grid168, int64_t when);
    // Whether the camera's hour grid allows alerts now; false when the local time cannot be read.
    static bool IsAlertHour(const CCameraData& camera);
    // Free space of the disk holding `path`, in KB (64-bit); -1 on failure.
    static int64_t GetFreeDiskSpaceKB(const std::string& path);
    // Splits "date|time|action|state" into "date time", action and state; an out-string a step
    // does not reach keeps its content.
    static void SplitScheduleEntry(std::string entry, std::string& dateTime, std::string& action,
                                   std::string& state);
    // Local time from "Y-M-D" and "H:M[:S]"; missing parts from today / midnight / now.
    static int64_t ParseDateTime(const std::string& date, const std::string& time);
    // The part after the last '\' (a backslash wins), else after the last '/'; false with neither.
    static bool GetFileNameFromPath(std::string path, std::string& name);
    static std::string FormatNowDateTime();  // YYYY-MM-DD HH:MM
    static std::string FormatNowTimeSec();   // HH:MM:SS
    static std::string FormatNowTime();      // HH:MM
    static std::string FormatNowDate();      // YYYY-MM-DD
    // Splits a camera URL into host, path (without the leading '/') and port ("80" by default).
    // Only a lower-case "http://" prefix is removed. Always true.
    static bool ParseUrl(std::string url, std::string& host, std::string& path, std::string& port);
    // Brings `dest` up to date with `src` in its identity, device and connection fields, alert
    // settings, scheduler entries and alert intervals, the DMO flag and encoder class id. The hour
    // grid, alert switches, period rule, caption, sizes, codec name and codes and pre-event options
    // of `dest` stay as they are.
    static void CopyCameraSettings(CCameraData& dest, const CCameraData& src);
    // Port text as a number 1..65535, or -1: callers treat -1 as a failed fetch.
    static int PortNumber(const std::string& port);

    // Local broken-down time of `t`; false when it cannot be read.
    static bool LocalTime(int64_t t, struct tm& out);
    // "YYYY-MM-DD" / "HH:MM:SS" of a broken-down time.
    static std::string FormatDate(const struct tm& t);
    static std::string FormatTimeSec(const struct tm& t);
};
