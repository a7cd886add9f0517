// Commands whose dialogs or machinery live elsewhere: accepted.
#include "hub/MainDlg.h"

int64_t CMainDlg::OnPlainCommand(uint64_t, int64_t) {
    return kHubDone;
}
