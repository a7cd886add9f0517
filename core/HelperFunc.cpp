/*
 * Turns clock time into text and back, tests hours against a weekly grid, and takes schedule
 * entries, paths and camera URLs apart. Nothing here keeps state: results come back as return
 * values or through the caller's out-parameters. The methods for the current time go through
 * NowLocal and LocalTime, so a single clock read supplies the fields of one result. ParseUrl hands
 * the port back as unchecked text, and PortNumber is the step that validates it.
 */
#include "core/HelperFunc.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/CameraData.h"
#include "platform/app/Clock.h"
#include "platform/app/DiskSpace.h"

namespace {
// Strips blanks only, not tabs or line ends. An empty or all-blank string has no first non-blank
// and gives an empty result; past that check the last non-blank must exist.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

bool NowLocal(struct tm& out) {
    return CHelperFunc::LocalTime(NowSeconds(), out);
}

// atoi-like: leading blanks, optional sign, digits; anything else stops it.
int ToInt(const std::string& s) {
    // Text without leading digits gives 0. Where long is wider than int, the checks below clamp
    // the value, as a plain cast would change it.
    long v = std::strtol(s.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Without the separator, find gives npos and substr returns the whole string, so "7" before ':' is
// "7".
std::string Before(const std::string& s, char c) {
    return s.substr(0, s.find(c));
}
}  // namespace

// localtime_r fills the caller's own struct, so threads do not share a result buffer as they would
// with localtime.
bool CHelperFunc::LocalTime(int64_t t, struct tm& out) {
    time_t tt = static_cast<time_t>(t);
    return localtime_r(&tt, &out) != nullptr;
}

std::string CHelperFunc::FormatDate(const struct tm& t) {
    char buf[32];
    // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
    std::snprintf(buf, sizeof buf, "%d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return buf;
}

std::string CHelperFunc::FormatTimeSec(const struct tm& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

int64_t CHelperFunc::FileSize(const std::string& path) {
    struct stat st {};
    // Directories and other non-regular files also give 0, so 0 does not tell an empty file from a
    // missing one.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<int64_t>(st.st_size);
}

int CHelperFunc::GetWeekDay() {
    struct tm t {};
    // tm_wday starts at 0 for Sunday; adding 1 leaves 0 free as the failure value.
    return NowLocal(t) ? t.tm_wday + 1 : 0;
}

int CHelperFunc::GetHour() {
    struct tm t {};
    // Midnight is hour 0, so failure needs a value outside the range.
    return NowLocal(t) ? t.tm_hour : -1;
}

int CHelperFunc::GetMinute() {
    struct tm t {};
    return NowLocal(t) ? t.tm_min : -1;
}

bool CHelperFunc::IsGridHour(const int32_t* grid168, int64_t when) {
    struct tm t {};
    if (!LocalTime(when, t)) return false;
    // Rows are days and tm_wday is 0-based here, unlike GetWeekDay. Wednesday at 14h reads cell 3
    // * 24 + 14 = 86; the last cell, Saturday at 23h, is 167.
    return grid168[t.tm_wday * 24 + t.tm_hour] == 1;
}

bool CHelperFunc::IsAlertHour(const CCameraData& camera) {
    return IsGridHour(&camera.m_hourGrid[0][0], NowSeconds());
}

// Copies field by field because dest must keep its other settings. A field added to the camera
// class does not follow src until it is listed here.
void CHelperFunc::CopyCameraSettings(CCameraData& dest, const CCameraData& src) {
    dest.m_nSensitivity = src.m_nSensitivity;
    dest.m_nDetectInterval = src.m_nDetectInterval;
    dest.m_nVideoDelay = src.m_nVideoDelay;
    dest.m_nSnapDelay = src.m_nSnapDelay;
    dest.m_nSoundDelay = src.m_nSoundDelay;
    dest.m_nRunDelay = src.m_nRunDelay;
    dest.m_nEmailDelay = src.m_nEmailDelay;
    dest.m_nFtpDelay = src.m_nFtpDelay;
    dest.m_nUrlDelay = src.m_nUrlDelay;
    dest.m_strName = src.m_strName;
    dest.m_strType = src.m_strType;
    dest.m_strDeviceDesc = src.m_strDeviceDesc;
    dest.m_strDeviceName = src.m_strDeviceName;
    dest.m_strDevicePath = src.m_strDevicePath;
    dest.m_strSpare1 = src.m_strSpare1;
    dest.m_strUrl = src.m_strUrl;
    dest.m_bEnabled = src.m_bEnabled;
    dest.m_alertType = src.m_alertType;
    dest.m_schedulerEvents = src.m_schedulerEvents;
    dest.m_strStatus = src.m_strStatus;
    dest.m_strAddedTime = src.m_strAddedTime;
    dest.m_nIpPort = src.m_nIpPort;
    dest.m_strIpUser = src.m_strIpUser;
    dest.m_strIpPassword = src.m_strIpPassword;
    dest.m_bSchedulerOn = src.m_bSchedulerOn;
    dest.m_bCheckedHoursOnly = src.m_bCheckedHoursOnly;
    dest.m_strSpare2 = src.m_strSpare2;
    dest.m_nSpare1 = src.m_nSpare1;
    dest.m_nDeviceIndex = src.m_nDeviceIndex;
    dest.m_nViewType = src.m_nViewType;
    dest.m_bDmoCodec = src.m_bDmoCodec;
    dest.m_clsidEncoder = src.m_clsidEncoder;
}

int64_t CHelperFunc::GetFreeDiskSpaceKB(const std::string& path) {
    return FreeDiskSpaceKB(path);
}

// Cuts at up to three bars, each step working on what the one before left. "D|T|A|S" gives "D",
// then "D T", then action "A" and state "S". With fewer bars the last piece becomes the state:
// "D|S" sets dateTime to "D" and leaves action alone. Bars after the third stay inside the state.
// The entry is taken by value, so an out-string may be the caller's own entry.
void CHelperFunc::SplitScheduleEntry(std::string entry, std::string& dateTime, std::string& action,
                                     std::string& state) {
    std::string rest = entry;
    if (auto p = entry.find('|'); p != std::string::npos) {
        dateTime = entry.substr(0, p);
        rest = entry.substr(p + 1);
    }
    std::string rest2 = rest;
    if (auto p = rest.find('|'); p != std::string::npos) {
        dateTime = dateTime + " " + rest.substr(0, p);
        rest2 = rest.substr(p + 1);
    }
    if (auto p = rest2.find('|'); p != std::string::npos) {
        action = rest2.substr(0, p);
        state = rest2.substr(p + 1);
    } else {
        state = rest2;
    }
}

// Starts from the current local time and overwrites the parts that were given, so a time alone
// means today and a date alone means its midnight. "7:30" splits into hour 7, minute 30 and the
// default second 0.
int64_t CHelperFunc::ParseDateTime(const std::string& date, const std::string& time) {
    int64_t now = NowSeconds();
    if (date.empty() && time.empty()) return now;
    struct tm t {};
    LocalTime(now, t);
    if (!time.empty()) {
        std::string h = Before(time, ':');
        std::string rest = time.find(':') == std::string::npos ? "" : time.substr(time.find(':') + 1);
        std::string m = Before(rest, ':');
        std::string s = rest.find(':') == std::string::npos ? "0" : rest.substr(rest.find(':') + 1);
        t.tm_hour = ToInt(h);
        t.tm_min = ToInt(m);
        t.tm_sec = ToInt(s);
    } else {
        t.tm_hour = t.tm_min = t.tm_sec = 0;
    }
    if (!date.empty()) {
        std::string y = Before(date, '-');
        std::string rest = date.find('-') == std::string::npos ? "" : date.substr(date.find('-') + 1);
        std::string mo = Before(rest, '-');
        std::string d = rest.find('-') == std::string::npos ? "" : rest.substr(rest.find('-') + 1);
        t.tm_year = ToInt(y) - 1900;
        t.tm_mon = ToInt(mo) - 1;
        t.tm_mday = ToInt(d);
    }
    // Lets mktime work out whether daylight saving applies on the target date; the flag taken from
    // the current time could be wrong there and shift the result by an hour.
    t.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&t));
}

// A path ending in its separator returns true with an empty name. The backslash is looked for
// first, so "a\b/c" gives "b/c".
bool CHelperFunc::GetFileNameFromPath(std::string path, std::string& name) {
    if (auto p = path.rfind('\\'); p != std::string::npos) {
        name = path.substr(p + 1);
        return true;
    }
    if (auto p = path.rfind('/'); p != std::string::npos) {
        name = path.substr(p + 1);
        return true;
    }
    name.clear();
    return false;
}

// Date and time come from the same clock read, so the text cannot pair one day's date with the
// next day's time around midnight.
std::string CHelperFunc::FormatNowDateTime() {
    struct tm t {};
    NowLocal(t);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d-%02d-%02d %02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min);
    return buf;
}

std::string CHelperFunc::FormatNowTimeSec() {
    struct tm t {};
    NowLocal(t);
    return FormatTimeSec(t);
}

std::string CHelperFunc::FormatNowTime() {
    struct tm t {};
    NowLocal(t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", t.tm_hour, t.tm_min);
    return buf;
}

std::string CHelperFunc::FormatNowDate() {
    struct tm t {};
    NowLocal(t);
    return FormatDate(t);
}

bool CHelperFunc::ParseUrl(std::string url, std::string& host, std::string& path, std::string& port) {
    std::string u = Trim(url);
    if (auto p = u.find("http://"); p != std::string::npos) u = u.substr(p + 7);
    // The path is cut off before the port is looked for, so a colon in the path is not taken for
    // one: "cam:8080/a:b" gives host "cam", port "8080" and path "a:b".
    if (auto p = u.find('/'); p != std::string::npos) {
        host = u.substr(0, p);
        path = u.substr(p + 1);
    } else {
        host = u;
        path.clear();
    }
    if (auto p = host.find(':'); !host.empty() && p != std::string::npos) {
        port = host.substr(p + 1);
        host = host.substr(0, p);
    } else {
        port = "80";
    }
    return true;
}

int CHelperFunc::PortNumber(const std::string& port) {
    // Five digits at most keep v within 99999, so the multiplication below cannot overflow.
    // Leading zeros pass: "0080" is 80, while "65536" fails the final range check.
    if (port.empty() || port.size() > 5) return -1;
    int v = 0;
    for (char c : port) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return (v >= 1 && v <= 65535) ? v : -1;
}
