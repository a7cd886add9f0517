// The slot map's stops and starts, as the hub's usual commands for the slot.
#include "hub/MainDlg.h"

namespace {
// The command that starts or stops a service of a slot.
uint32_t MessageOf(SlotCameras::Service service, bool start) {
    using S = SlotCameras::Service;
    // Recording kinds that have only an end message give it whatever start says, so a start
    // request is meaningful for Monitor, Record and Alert alone.
    switch (service) {
        case S::Monitor:
            return start ? UWM_START_MONITOR : UWM_STOP_MONITOR;
        case S::Record:
            return start ? UWM_START_RECORD : UWM_STOP_RECORD;
        case S::PeriodVideo:
            return UWM_END_PERIOD_VIDEO;
        case S::SchedulerVideo:
            return UWM_END_SCHEDULER_VIDEO;
        case S::MotionVideo:
            return UWM_END_MOTION_VIDEO;
        case S::Alert:
            return start ? UWM_START_ALERT : UWM_STOP_ALERT;
    }
    // Reached only by a value that has no case above; 0 then goes out as the message number.
    return 0;
}
}  // namespace

// The functions keep a pointer to the hub, so the hub must outlive the Host. Questions read the
// hub's flags directly, while stops and starts go through SendMessage, so the usual handlers run
// with their own checks and log lines.
SlotCameras::Host SlotCamerasHostOf(CMainDlg& hub) {
    CMainDlg* d = &hub;
    SlotCameras::Host h;
    h.running = [d](int s, SlotCameras::Service service) {
        const auto i = static_cast<size_t>(s);
        switch (service) {
            case SlotCameras::Service::Monitor:
                return d->m_state.slotMonitoring[s] == 1;
            case SlotCameras::Service::Record:
                return d->m_state.slotRecording[s] == 1;
            case SlotCameras::Service::PeriodVideo:
                return d->m_slotPeriodRecording[i] != 0;
            case SlotCameras::Service::SchedulerVideo:
                return d->m_slotSchedulerRecording[i] != 0;
            case SlotCameras::Service::MotionVideo:
                return d->m_slotMotionRecording[i] != 0;
            case SlotCameras::Service::Alert:
                return d->m_state.slotAlertOn[s] == 1;
        }
        return false;
    };
    // The slot travels in lParam and wParam stays 0: stopping Monitor on slot 2 sends
    // UWM_STOP_MONITOR, 0, 2.
    h.stop = [d](int s, SlotCameras::Service service) { d->SendMessage(MessageOf(service, false), 0, s); };
    h.start = [d](int s, SlotCameras::Service service) { d->SendMessage(MessageOf(service, true), 0, s); };
    h.forget = [d](int s) {
        // Clears this slot in each pending array, so a delay begun for the old camera does not
        // carry over to the next one.
        for (auto& pending : d->m_state.delayPending) pending[s] = 0;
        d->m_cache.StopSlot(s);  // the old camera's seconds, never merged into another's clip
    };
    return h;
}
