#pragma once
#include <array>
#include <ctime>
#include <vector>

#include "core/CameraData.h"
#include "core/DisplaySlots.h"
#include "core/RemoteMonitorData.h"

// The weekly hours in which the hub publishes its cameras on its own. Pure decisions on the
// remote-monitoring settings and a local time (weekday 0 = Sunday); the hub acts on them.
enum class MonitorScheduleStep { None, Start, Stop };

// The half-minute tick: with the schedule on, minute 0 of an hour whose cell is 1 starts
// publishing and minute 0 of an hour whose cell is 0 stops it; every other minute does nothing.
MonitorScheduleStep MonitorScheduleTick(const CRemoteMonitorData& settings, const std::tm& local);

// After the settings were changed: with the schedule on and the current hour's cell 1, publishing
// starts at once, past minute 0 too (minute 0 is the tick's), when the service is on. Never stops
// anything.
bool MonitorScheduleStartsNow(const CRemoteMonitorData& settings, const std::tm& local);

// The display slots a scheduled start acts on: those showing a camera and not yet published; for a
// stop, those published. With checked cameras only, the first such slot of each camera the schedule
// names. `slotCamera` maps a slot to its camera's index in `cameras` (-1: empty); `slotMonitoring`
// is 1 for a slot published.
std::vector<int> MonitorScheduleSlots(const CRemoteMonitorData& settings,
                                      const std::vector<CCameraData>& cameras,
                                      const int (&slotCamera)[kSlotCount],
                                      const int (&slotMonitoring)[kSlotCount], bool start);
