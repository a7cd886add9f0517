#pragma once
#include <array>

#include "core/CameraData.h"
#include "engine/alerts/AlertActions.h"

// One slot's action holds: an action fired on motion is held back for the camera's delay of that
// action. A value; UI thread.
class ActionHolds {
public:
    bool IsHeld(AlertAction action) const { return m_hold[Index(action)] != 0; }
    bool AllHeld() const;
    // Sets the hold and starts its count over.
    void Hold(AlertAction action);
    // One second: counts every set hold and releases those counted past the camera's delay, so a
    // delay of D holds for D + 1 ticks. Whether any hold was set before the tick.
    bool Tick(const CCameraData& camera);

private:
    static size_t Index(AlertAction a) { return static_cast<size_t>(a); }
    std::array<int, kAlertActionCount> m_hold{};
    std::array<int, kAlertActionCount> m_seconds{};
};
