#pragma once
#include "camerasettings/CamPage.h"

// The "alerttype" tab (template 392): the alert actions with their eight alert pages. It shows and edits
// nothing yet; the dialog already creates, shows, loads and saves it like its other pages. UI thread.
class CAlertTypePage : public CCamPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 392;

    CAlertTypePage(const CamPageContext& context, QWidget* parent)
        : CCamPage(kTemplateId, -1, context, parent) {}
};
