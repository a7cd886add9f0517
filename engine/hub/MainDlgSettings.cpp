// The program settings dialogs, the file manager and the log browser.
//
// Each is modal to the main window but opened without a nested event loop, like the chooser: the
// commands and timers of the hub keep running from the main loop while it is open, and nothing of
// the hub is left on the stack underneath it.
#include "appsettings/BUDlg.h"
#include "appsettings/FileManDlg.h"
#include "appsettings/LogManDlg.h"
#include "appsettings/SetDlgGen.h"
#include "engine/hub/MainDlg.h"

int64_t CMainDlg::OpenSettingsDialog(QDialog* dialog, std::function<void(int)> closed) {
    CloseSettingsDialog();
    m_pSettingsDlg = dialog;
    connect(dialog, &QDialog::finished, this, [this, dialog, closed](int result) {
        if (m_pSettingsDlg == dialog) m_pSettingsDlg = nullptr;
        dialog->deleteLater();
        if (closed) closed(result);
    });
    dialog->open();
    return kHubDone;
}

void CMainDlg::CloseSettingsDialog() {
    if (!m_pSettingsDlg) return;
    QDialog* dialog = m_pSettingsDlg;
    m_pSettingsDlg = nullptr;
    disconnect(dialog, nullptr, this, nullptr);
    dialog->hide();
    dialog->deleteLater();
}

int64_t CMainDlg::OnGeneralSetting(uint64_t, int64_t) {
    // The engine reads the edited values when it next needs them.
    return OpenSettingsDialog(new CSetDlgGen(m_store, this));
}

int64_t CMainDlg::OnFileManager(uint64_t, int64_t) {
    const CGeneralData& general = m_store.m_sysData.m_general;
    return OpenSettingsDialog(
        new CFileManDlg(general.m_strVideoFolder, general.m_strSnapshotFolder, CFileManDlg::kSkinId, this));
}

int64_t CMainDlg::OnLogBrowser(uint64_t, int64_t) {
    // The serving threads' lines join the queue first, so the browser shows them too.
    TakeWebLogLines();
    return OpenSettingsDialog(new CLogManDlg(m_store.m_sysData, this));
}

int64_t CMainDlg::OnBackupSetting(uint64_t, int64_t) {
    return OpenSettingsDialog(new CBUDlg(m_store, this), [this](int result) {
        if (result != QDialog::Accepted) return;
        // The backup check runs exactly while backup is on.
        if (m_store.m_sysData.m_backup.m_bEnabled == 1)
            SetHubTimer(IDT_BACKUP, 60000, UWM_BACKUP_TICK);
        else
            m_timers.Kill(IDT_BACKUP);
    });
}
