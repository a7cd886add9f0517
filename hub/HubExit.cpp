/*
 * Describes the exit as named steps, each a closure over the hub, and hands them to the hub's
 * m_exit to run. One half covers windows, settings, jobs, recordings and the log, the other
 * merges, deliveries, timers, cameras and what is left of the threads. The closures hold the hub
 * by pointer, so it has to outlive the run. A signal does not build its own plan but queues the
 * hub's ExitApp.
 */
#include "hub/HubExit.h"

#include <QApplication>
#include <QEventLoop>
#include <cstdio>

#include "engine/ipcamera/IpCameraFetcher.h"
#include "hub/MainDlg.h"
#include "platform/app/MessageBox.h"
#include "platform/app/MessageQueue.h"
#include "platform/app/StringTable.h"

void HubExit::Run(CMainDlg& hub, int viewNumber) {
    // A second request while the steps are running must not start them again.
    if (hub.m_exit.Exiting()) return;
    auto& data = hub.m_store.m_sysData;
    // Set before the steps run, so that saving the settings takes the number along.
    data.m_nViewMode = viewNumber;
    ExitPlan::Steps steps;
    AddJobSteps(hub, steps);
    AddTeardownSteps(hub, steps);
    // True unless the setting is exactly 1, the same test that `logged` makes for the later saves.
    hub.m_exit.Run(steps, data.m_general.m_bNoLogSaveOnExit != 1);
    hub.done(QDialog::Accepted);
    if (hub.m_pRunLoop) hub.m_pRunLoop->exit();
}

void HubExit::OnSignal(CMainDlg& hub) {
    for (const std::string& line : CloseMessageBoxesForExit()) hub.AddLog(line);
    CMainDlg* d = &hub;
    // Queued, because a direct call would run the whole exit on top of a message box's loop still
    // on the stack.
    QMetaObject::invokeMethod(
        d, [d] { d->ExitApp(); }, Qt::QueuedConnection);
}

bool HubExit::StartedUp(const CMainDlg& hub) {
    return hub.m_exit.StartedUp();
}

void HubExit::AddJobSteps(CMainDlg& hub, ExitPlan::Steps& steps) {
    CMainDlg* d = &hub;
    // A window left up would stand unpainted while a disk or a server holds the exit.
    steps.hideWindows = [d] {
        d->m_windows.HideTray();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible()) window->hide();
    };
    // True saves; the hub's constructor passes false to load.
    steps.saveSettings = [d] { return d->m_store.SaveOrLoad(true); };
    steps.saveFailed = [d] {
        d->AddLog("Failed to save the settings file:" + d->m_store.m_strFilePath + " (" +
                  d->m_store.LastError() + ")");
        std::fprintf(stderr, "kelvane: Failed to save the settings file:%s\n",
                     d->m_store.m_strFilePath.c_str());
        // Saved at once without asking m_bNoLogSaveOnExit, so the failure is on file even when the
        // log is not saved at exit.
        d->SaveLog();
    };
    steps.stopJobs = [d] {
        // Stopped first, so that no rotation tick falls between the stops below.
        d->m_timers.Kill(IDT_CACHE_ROTATE);
        for (int s = 0; s < kSlotCount; ++s)
            if (d->m_state.slotMonitoring[s] == 1) d->SendMessage(UWM_STOP_MONITOR, 0, s);
        d->StopAllRecordings();
        for (int s = 0; s < kSlotCount; ++s)
            if (d->m_state.slotAlertOn[s] == 1) d->SendMessage(UWM_STOP_ALERT, 0, s);
        // The deadline is asked for when the step runs, not when the plan is built. finishFiles
        // uses the same bound and margin.
        d->m_recording.Runs().FinishEnded(
            d->m_exit.Deadline(Recordings::kExitFilesBound, Recordings::kExitFilesMargin));
    };
    steps.stopThreads = [d] {
        d->StopViewTimer();
        d->m_ipFetcher.reset();
        d->m_timers.Kill(IDT_DISK_SPACE);
        d->m_recording.StopTimer();
    };
    // A file left unfinished is said in the saved log.
    steps.finishFiles = [d] {
        d->m_recording.Runs().EndAll(
            d->m_exit.Deadline(Recordings::kExitFilesBound, Recordings::kExitFilesMargin));
    };
    steps.stopLogWriter = [d] { d->m_store.m_sysData.m_logLines.StopWriter(); };
    steps.logClosingLine = [d] { d->AddLog("*** " + LoadStringResource(IDS_PRODUCT_TITLE) + " Exits ***"); };
    steps.saveLog = [d] { d->SaveLog(); };
    steps.backUp = [d] {
        d->m_housekeeping.BackUpAtExit(d->m_store.m_sysData, d->m_store.m_strFilePath,
                                       d->m_exit.BackupDeadline());
    };
}

void HubExit::AddTeardownSteps(CMainDlg& hub, ExitPlan::Steps& steps) {
    CMainDlg* d = &hub;
    const auto logged = [d] { return d->m_store.m_sysData.m_general.m_bNoLogSaveOnExit != 1; };
    // The log was saved before the recordings ended; what the merges and the deliveries said is saved too.
    steps.stopMerges = [d, logged] {
        // Stop stands first in the condition so that it runs whatever the log setting is; the
        // setting decides just whether the log is saved again. The same holds for Finish below.
        if (d->m_cache.Stop(
                d->m_exit.Deadline(PreAlarmCache::kMergeJoinLimit, PreAlarmCache::kMergeExitMargin)) &&
            logged())
            d->SaveLog();
    };
    steps.finishDeliveries = [d, logged] {
        if (d->m_alertDeliveries.Finish() && logged()) d->SaveLog();
    };
    steps.closeWindows = [d] {
        d->m_timers.Kill(IDT_RECORD_IDLE);
        d->KillAllTimers();
        // KillAllTimers does not include this timer, so it is stopped here.
        d->m_timers.Kill(IDT_WELCOME);
        d->m_windows.CloseAll();
        d->m_messages->Close();
        d->DestroyViewWindow();
    };
    steps.stopCameras = [d] {
        // The captures go before the per-device frames are freed, so that none is left to use
        // them.
        d->DeleteCaptureObjects();
        for (auto& frames : d->m_deviceFrames) frames.Free();
        d->m_store.ClearStrings();
    };
    // A merge its disk still holds: the bound ends the wait.
    steps.endThreads = [d] { d->m_cache.EndMerges(); };
}
