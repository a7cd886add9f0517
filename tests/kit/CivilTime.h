#pragma once
#include <cstdint>
#include <ctime>

// A calendar date and time as a broken-down time (month 1..12), for the name and schedule rules
// that read one.
inline std::tm CivilTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// The seconds since 1970 of a local calendar date and time, whatever the daylight saving then.
inline int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm t = CivilTime(year, month, day, hour, minute, second);
    t.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&t));
}
