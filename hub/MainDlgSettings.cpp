// The program settings dialogs, the file manager and the log browser.
//
// Each is modal to the main window but opened without a nested event loop, like the chooser: the
// commands and timers of the hub keep running from the main loop while it is open, and nothing of
// the hub is left on the stack underneath it.
#include <QTimer>

#include "appsettings/BUDlg.h"
#include "appsettings/LogManDlg.h"
#include "appsettings/RM1125Dlg.h"
#include "appsettings/SetDlgGen.h"
#include "core/HelperFunc.h"
#include "dialogkit/FileManDlg.h"
#include "hub/MainDlg.h"
#include "platform/app/Clock.h"
#include "platform/app/MessageBox.h"

int64_t CMainDlg::OnGeneralSetting(uint64_t, int64_t) {
    // The engine reads the edited values when it next needs them.
    return m_windows.OpenSettings(new CSetDlgGen(m_store, this));
}

int64_t CMainDlg::OnFileManager(uint64_t, int64_t) {
    const CGeneralData& general = m_store.m_sysData.m_general;
    return m_windows.OpenSettings(
        new CFileManDlg(general.m_strVideoFolder, general.m_strSnapshotFolder, CFileManDlg::kSkinId, this));
}

int64_t CMainDlg::OnLogBrowser(uint64_t, int64_t) {
    // The serving threads' lines join the queue first, so the browser shows them too.
    m_webLog.Drain();
    return m_windows.OpenSettings(new CLogManDlg(m_store.m_sysData, this));
}

int64_t CMainDlg::OnBackupSetting(uint64_t, int64_t) {
    return m_windows.OpenSettings(new CBUDlg(m_store, this), [this](int result) {
        if (result == QDialog::Accepted)
            m_timers.SetPostingWhile(m_store.m_sysData.m_backup.m_bEnabled == 1, IDT_BACKUP,
                                     HousekeepingRuns::kBackupCheckMs, UWM_BACKUP_TICK);
    });
}

int64_t CMainDlg::OnRemoteMonitorSetting(uint64_t, int64_t) {
    if (CountMonitoredCameras() > 0) {
        if (MessageBox(kHubBoxTitle,
                       "If you open this setting dialog, the remote video monitoring service will be "
                       "stopped.Would you like to continue?",
                       MsgIcon::Question, MsgButtons::OkCancel) != MsgAnswer::Ok)
            return kHubDone;
        for (int s = 0; s < kSlotCount; ++s)
            if (m_state.slotMonitoring[s] == 1) SendMessage(UWM_STOP_MONITOR, 0, s);
        RefreshCurrentView();
    }
    return m_windows.OpenSettings(new CRM1125Dlg(m_store, this), [this](int result) {
        if (result == QDialog::Accepted) {
            PrepareWebPages();
            const CRemoteMonitorData& rm = m_store.m_sysData.m_remoteMonitor;
            if (rm.m_bEnabled != 1) {
                for (int s = 0; s < kSlotCount; ++s)
                    if (m_state.slotMonitoring[s] == 1) SendMessage(UWM_STOP_MONITOR, 0, s);
                // Once more when the stopped services have let go.
                QTimer::singleShot(100, this, [this] { RefreshCurrentView(); });
            } else if (rm.m_bAutoSchedule == 1) {
                ApplyMonitorSchedule();
                m_timers.SetPosting(IDT_MONITOR_SCHEDULE, 30000, UWM_MONITOR_SCHEDULE_TICK);
            }
        }
        // Whatever the answer, the view's buttons follow what changed meanwhile.
        RefreshCurrentView();
    });
}
