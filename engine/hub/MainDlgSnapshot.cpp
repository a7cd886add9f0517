// Snapshots of a camera.
#include "engine/hub/MainDlg.h"

int64_t CMainDlg::OnSnapshot(uint64_t, int64_t lParam) {
    if (!IsSlotOrNone(lParam)) return Refuse("the slot to snap", lParam);
    return kHubRefused;  // nothing saved: the view logs it as failed
}
