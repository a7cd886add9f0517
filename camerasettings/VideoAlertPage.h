#pragma once
#include "camerasettings/AlertPage.h"

// The video alert page: the shared video folder (shown only) and the alert clip's length. UI thread.
class CVideoAlertPage : public CAlertPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 394;
    enum ControlIdNumber { kFolder = 1758, kLength = 1977, kBrowse = 1757, kClear = 1756, kTest = 1755 };

    CVideoAlertPage(const CamPageContext& context, QWidget* parent);

    void Load(const CCameraData& camera) override;
    void Save(CCameraData& camera) const override;

private:
    QLineEdit* m_folder = nullptr;
    QComboBox* m_length = nullptr;
};
