// Commands whose dialogs or machinery live elsewhere: checked and accepted.
#include "hub/MainDlg.h"

int64_t CMainDlg::OnSlotCommand(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the command's slot", lParam);
    return kHubDone;
}

int64_t CMainDlg::OnPlainCommand(uint64_t, int64_t) { return kHubDone; }

