/*
 * Formats a time in seconds as UTC text for HTTP and as a local stamp for log lines.
 */
#include "netserver/http/HttpTime.h"

#include <cstdio>
#include <ctime>

#include "core/HelperFunc.h"

std::string FormatHttpTime(int64_t t) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    time_t tt = static_cast<time_t>(t);
    struct tm u {};
    // Fails when the year does not fit in tm; the result is then an empty string.
    if (!gmtime_r(&tt, &u)) return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %d %02d:%02d:%02d GMT", kDays[u.tm_wday % 7], u.tm_mday,
                  kMonths[u.tm_mon % 12], u.tm_year + 1900, u.tm_hour, u.tm_min, u.tm_sec);
    return buf;
}

std::string StampLogLine(int64_t t, const std::string& text) {
    struct tm local {};
    // Without a local time the "|" is still written, so the text keeps its separator.
    if (!CHelperFunc::LocalTime(t, local)) return "|" + text;
    return CHelperFunc::FormatDate(local) + " " + CHelperFunc::FormatTimeSec(local) + "|" + text;
}
