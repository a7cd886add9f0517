/*
 * Splits a scheduler entry's text into its fields, compares them with the current date and minute
 * as plain text, and builds the text that marks it ended.
 */
#include "engine/alerts/ScheduleEntry.h"

#include <algorithm>
#include <cctype>

#include "core/HelperFunc.h"

ScheduleEntry ScheduleEntry::Parse(const std::string& text) {
    ScheduleEntry e;
    std::string dateTime;
    CHelperFunc::SplitScheduleEntry(text, dateTime, e.action, e.state);
    const auto blank = dateTime.find(' ');
    // Without a blank the whole text becomes the date and the time stays empty.
    e.date = dateTime.substr(0, blank);
    if (blank != std::string::npos) e.time = dateTime.substr(blank + 1);
    return e;
}

bool ScheduleEntry::IsDue(const std::string& today, const std::string& nowTime) const {
    std::string s = state;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return date == today && time == nowTime && s == "ready";
}

std::string ScheduleEntry::Ended() const {
    return date + "|" + time + "|" + action + "|End";
}
