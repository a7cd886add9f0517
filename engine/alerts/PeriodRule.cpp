/*
 * Decides whether a camera's period rule fires at a given moment. The time is turned into local
 * calendar fields, the rule kind picks a calendar match (0 to 2) or a cycle counted from the
 * origin (3 and 4), and the slot's state stops repeated calls within one match from firing again.
 * A match is noticed only if a call falls inside it.
 */
#include "engine/alerts/PeriodRule.h"

#include <ctime>

#include "core/HelperFunc.h"

namespace {
// Disarms and fires on the first match, re-arms once it no longer matches.
bool FireOncePerMatch(bool match, PeriodRuleState& state) {
    if (match && state.armed) {
        state.armed = 0;
        return true;
    }
    if (!match) state.armed = 1;
    return false;
}
}  // namespace

bool IsPeriodDue(const CCameraData& camera, int64_t now, int64_t origin, PeriodRuleState& state) {
    std::tm local{};
    if (!CHelperFunc::LocalTime(now, local)) return false;
    const int kind = camera.m_nPeriodKind;
    const int n = camera.m_nPeriodEvery;
    switch (kind) {
        case 0:
        case 1:
        case 2: {
            bool match = local.tm_min == camera.m_nPeriodMinute;
            if (kind >= 1) match = match && local.tm_hour == camera.m_nPeriodHour;
            if (kind == 2) match = match && local.tm_wday == camera.m_nPeriodDay;  // 0 = Sunday
            return FireOncePerMatch(match, state);
        }
        case 3: {
            std::tm start{};
            if (n <= 0 || !CHelperFunc::LocalTime(origin, start)) return false;
            // Leaving the origin's minute re-arms the rule, so several calls within that minute
            // count as one pass.
            if (local.tm_min != start.tm_min) {
                state.armed = 1;
                return false;
            }
            if (!state.armed) return false;
            state.armed = 0;
            // With n = 3 and an origin of 10:20, first checked in that same minute, the passes at
            // 10:20, 11:20 and 12:20 count 1, 2 and 3, and the last fires.
            if (++state.hourCount < n) return false;
            state.hourCount = 0;
            return true;
        }
        case 4: {
            if (n <= 0) return false;
            const int64_t minutes = (now - origin) / 60;
            // Every minute is a multiple of 1, so the match would not end and re-arm the rule; the
            // minute number tells the firings apart instead.
            if (n == 1) {
                if (minutes == state.lastMinute) return false;
                state.lastMinute = minutes;
                return true;
            }
            return FireOncePerMatch(minutes % n == 0, state);
        }
        default:
            return false;
    }
}
