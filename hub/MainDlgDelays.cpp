// Delayed starts: the single view asks for an action on a slot a few seconds from now.
#include "hub/MainDlg.h"
#include "ui/views/ViewBase.h"

namespace {
struct DelayAction {
    HubSlotState::DelayAction action;
    const char* name;     // as the view draws it
    uint32_t endMessage;  // sent when the count ends
    int beepHz, beepMs;   // the tone that tells the count ended
};
// In the order the countdown visits them.
constexpr DelayAction kDelays[] = {
    {HubSlotState::kDelayAlert, "alert", UWM_START_ALERT, 300, 300},
    {HubSlotState::kDelayRecord, "record", UWM_START_RECORD, 150, 400},
    {HubSlotState::kDelayMonitor, "monitor", UWM_START_MONITOR, 450, 250},
    {HubSlotState::kDelaySnapshot, "snap", UWM_SNAPSHOT, 600, 400},
};

void TellView(CViewBase* view, HubSlotState::DelayAction action, int slot, bool pending) {
    if (!view) return;
    switch (action) {
        case HubSlotState::kDelayAlert:
            view->SetAlertDelayPending(slot, pending);
            break;
        case HubSlotState::kDelayRecord:
            view->SetRecordDelayPending(slot, pending);
            break;
        case HubSlotState::kDelayMonitor:
            view->SetMonitorDelayPending(slot, pending);
            break;
        case HubSlotState::kDelaySnapshot:
            view->SetSnapshotDelayPending(slot, pending);
            break;
    }
}
}  // namespace

int64_t CMainDlg::StartDelay(int action, int seconds, int64_t lParam) {
    if (!IsSlot(lParam)) return Refuse("the delayed start's slot", lParam);
    const int s = static_cast<int>(lParam);
    m_state.delayPending[action][s] = 1;
    // A second request restarts the count.
    m_delaySeconds[static_cast<size_t>(action)][static_cast<size_t>(s)] = seconds;
    SetHubTimer(IDT_COUNTDOWN, 1000, UWM_COUNTDOWN_TICK);
    TellView(m_pView, static_cast<HubSlotState::DelayAction>(action), s, true);
    return kHubDone;
}

int64_t CMainDlg::OnDelayRecord10s(uint64_t, int64_t l) {
    return StartDelay(HubSlotState::kDelayRecord, 10, l);
}
int64_t CMainDlg::OnDelayRecord20s(uint64_t, int64_t l) {
    return StartDelay(HubSlotState::kDelayRecord, 20, l);
}
int64_t CMainDlg::OnDelayAlert10s(uint64_t, int64_t l) {
    return StartDelay(HubSlotState::kDelayAlert, 10, l);
}
int64_t CMainDlg::OnDelayAlert20s(uint64_t, int64_t l) {
    return StartDelay(HubSlotState::kDelayAlert, 20, l);
}
int64_t CMainDlg::OnDelayMonitor10s(uint64_t, int64_t l) {
    return StartDelay(HubSlotState::kDelayMonitor, 10, l);
}
int64_t CMainDlg::OnDelayMonitor20s(uint64_t, int64_t l) {
    return StartDelay(HubSlotState::kDelayMonitor, 20, l);
}
int64_t CMainDlg::OnDelaySnapshot5s(uint64_t, int64_t l) {
    return StartDelay(HubSlotState::kDelaySnapshot, 5, l);
}
int64_t CMainDlg::OnDelaySnapshot10s(uint64_t, int64_t l) {
    return StartDelay(HubSlotState::kDelaySnapshot, 10, l);
}

int64_t CMainDlg::OnCountdownTick(uint64_t, int64_t) {
    bool anyPending = false;
    for (int s = 0; s < kSlotCount; ++s) {
        for (const DelayAction& d : kDelays) {
            if (m_state.delayPending[d.action][s] != 1) continue;
            int& seconds = m_delaySeconds[static_cast<size_t>(d.action)][static_cast<size_t>(s)];
            --seconds;
            if (m_pView) m_pView->DrawDelayCountdown(seconds, d.name, s);
            if (seconds > 0) {
                anyPending = true;
                continue;
            }
            m_state.delayPending[d.action][s] = 0;
            SendMessage(d.endMessage, 1, s);
            TellView(m_pView, d.action, s, false);
            RefreshCurrentView();
            m_alertEngine.Sound().PlaySound(MakeTone(d.beepHz, d.beepMs));
        }
    }
    if (!anyPending) m_timers.Kill(IDT_COUNTDOWN);
    return kHubDone;
}
