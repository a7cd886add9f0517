#pragma once
#include "engine/exit/ExitPlan.h"

class CMainDlg;

// The hub's side of the exit: what each step of m_exit's plan does to the windows, the services,
// the recordings, the log and the threads, and the exit a signal asks for. UI thread.
class HubExit {
public:
    // Runs the exit's steps with `viewNumber` remembered for the next start, then leaves the run's
    // loop; nothing once the exit has begun.
    static void Run(CMainDlg& hub, int viewNumber);
    // The exit for a signal: nobody may be there to answer, so a message box standing is closed
    // unanswered (the log names it), none is asked from now on, and the exit runs once the box's
    // loop has returned.
    static void OnSignal(CMainDlg& hub);
    // Whether the hub's start-up completed.
    static bool StartedUp(const CMainDlg& hub);

private:
    static void AddJobSteps(CMainDlg& hub, ExitPlan::Steps& steps);
    static void AddTeardownSteps(CMainDlg& hub, ExitPlan::Steps& steps);
};
