#pragma once
#include "camerasettings/AlertPage.h"

// The client alert page: a note on the message to the remote client. Its tab is hidden; it holds no
// setting. UI thread.
class CClientAlertPage : public CAlertPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 397;
    enum ControlIdNumber { kTest = 1763 };

    CClientAlertPage(const CamPageContext& context, QWidget* parent);
};
