#pragma once
#include "camerasettings/CamPage.h"

// The "alertperiod" tab (template 393): the alert periods. It shows and edits nothing yet; the dialog already
// creates, shows, loads and saves it like its other pages. UI thread.
class CAlertFirePage : public CCamPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 393;

    CAlertFirePage(const CamPageContext& context, QWidget* parent)
        : CCamPage(kTemplateId, -1, context, parent) {}
};
