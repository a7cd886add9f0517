#pragma once
#include <cstdint>

#include "core/CameraData.h"

// One slot's period-rule state; it lives across starts and stops of the services.
struct PeriodRuleState {
    int armed = 1;           // the rule may fire again
    int hourCount = 0;       // "every N hours": passes of the origin's minute counted
    int64_t lastMinute = 0;  // "every minute": the minute number last fired
};

// Whether the camera's period rule fires at `now` (seconds), with `origin` the settings' creation
// time the cycle rules count from. Each rule fires once per match: it disarms when it fires and
// re-arms once the match has passed. A cycle of N <= 0 never fires; an unknown kind never fires.
bool IsPeriodDue(const CCameraData& camera, int64_t now, int64_t origin, PeriodRuleState& state);
