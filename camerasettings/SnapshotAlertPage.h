#pragma once
#include "camerasettings/AlertPage.h"

// The snapshot alert page: the shared snapshot folder (shown only) and a Test that snaps the shown
// camera once. UI thread.
class CSnapshotAlertPage : public CAlertPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 395;
    enum ControlIdNumber { kFolder = 1759, kTest = 1762, kBrowse = 1760, kClear = 1761 };

    CSnapshotAlertPage(const CamPageContext& context, QWidget* parent);

    void Load(const CCameraData& camera) override;
    void OnTest();

private:
    QLineEdit* m_folder = nullptr;
};
