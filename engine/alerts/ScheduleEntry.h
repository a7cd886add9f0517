#pragma once
#include <string>

// One event-scheduler entry, "YYYY-MM-DD|HH:MM|action|state". A value.
struct ScheduleEntry {
    std::string date, time, action, state;

    static ScheduleEntry Parse(const std::string& text);
    // Due when dated `today` ("YYYY-MM-DD") at `nowTime` ("HH:MM") and its state is "ready" in any case.
    bool IsDue(const std::string& today, const std::string& nowTime) const;
    // The entry once fired: date|time|action|End.
    std::string Ended() const;
};
