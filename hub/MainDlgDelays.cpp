// Delayed starts: the single view asks for an action on a slot a few seconds from now; the
// countdown is m_delays'.
#include "hub/MainDlg.h"
#include "ui/views/ViewBase.h"

// Supplies what delayed starts need from the hub: the countdown timer, the view's pending marks
// and numbers, a beep, and the start itself. The two request handlers pass a slot and a delay of
// 10 seconds to m_delays, and OnCountdownTick moves it on once a second. When an action is due,
// its ordinary start message is sent, so a delayed start takes the same path as a direct one.
DelayedStarts::Host DelayedStartsHostOf(CMainDlg& hub) {
    CMainDlg* d = &hub;
    DelayedStarts::Host host;
    host.refused = [d](int64_t slot) { d->Refuse("the delayed start's slot", slot); };
    host.startCountdown = [d] { d->m_timers.SetPosting(IDT_COUNTDOWN, 1000, UWM_COUNTDOWN_TICK); };
    host.stopCountdown = [d] { d->m_timers.Kill(IDT_COUNTDOWN); };
    host.tellView = [d](DelayedStarts::Action action, int slot, bool pending) {
        CViewBase* view = d->m_pView;
        // There may be no view, and then the mark is skipped; the countdown does not depend on it.
        if (!view) return;
        switch (action) {
            case DelayedStarts::kAlert:
                view->SetAlertDelayPending(slot, pending);
                break;
            case DelayedStarts::kRecord:
                view->SetRecordDelayPending(slot, pending);
                break;
            case DelayedStarts::kMonitor:
                view->SetMonitorDelayPending(slot, pending);
                break;
            case DelayedStarts::kSnapshot:
                view->SetSnapshotDelayPending(slot, pending);
                break;
        }
    };
    host.drawCount = [d](int seconds, const char* name, int slot) {
        if (d->m_pView) d->m_pView->DrawDelayCountdown(seconds, name, slot);
    };
    host.start = [d](DelayedStarts::Action action, int slot) {
        // Indexed by the action's value, so the entries must stay in the order of the enum. An
        // action added there without an entry here would leave a 0 in the table and send message
        // 0.
        static constexpr uint32_t kStart[DelayedStarts::kActions] = {UWM_START_ALERT, UWM_START_RECORD,
                                                                     UWM_START_MONITOR, UWM_SNAPSHOT};
        d->SendMessage(kStart[action], 1, slot);
    };
    host.refreshView = [d] { d->RefreshCurrentView(); };
    host.beep = [d](int hz, int ms) { d->m_alertEngine.Sound().PlaySound(MakeTone(hz, ms)); };
    return host;
}

int64_t CMainDlg::OnDelayRecord10s(uint64_t, int64_t l) {
    // The slot is passed on as it came, unchecked; a false result from Request becomes
    // kHubRefused.
    return m_delays.Request(DelayedStarts::kRecord, 10, l) ? kHubDone : kHubRefused;
}
int64_t CMainDlg::OnDelaySnapshot10s(uint64_t, int64_t l) {
    return m_delays.Request(DelayedStarts::kSnapshot, 10, l) ? kHubDone : kHubRefused;
}

int64_t CMainDlg::OnCountdownTick(uint64_t, int64_t) {
    m_delays.Tick();
    return kHubDone;
}
