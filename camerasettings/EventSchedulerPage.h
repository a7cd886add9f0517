#pragma once
#include "camerasettings/CamPage.h"

// The "eventscheduler" tab (template 404): the event scheduler. It shows and edits nothing yet; the dialog
// already creates, shows, loads and saves it like its other pages. UI thread.
class CEventSchedulerPage : public CCamPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 404;

    CEventSchedulerPage(const CamPageContext& context, QWidget* parent)
        : CCamPage(kTemplateId, -1, context, parent) {}
};
