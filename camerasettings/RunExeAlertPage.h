#pragma once
#include "camerasettings/AlertPage.h"

// The run-program alert page: the program (chosen with Browse, read-only) and its parameters; Test runs
// the program in the boxes once. UI thread.
class CRunExeAlertPage : public CAlertPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 400;
    enum ControlIdNumber { kPath = 1338, kParams = 1339, kBrowse = 1183, kClear = 1184, kTest = 1185 };

    CRunExeAlertPage(const CamPageContext& context, QWidget* parent);

    void Load(const CCameraData& camera) override;
    void Save(CCameraData& camera) const override;
    void OnTest();

private:
    void OnBrowse();
    void OnClear();

    QLineEdit* m_path = nullptr;
    QLineEdit* m_params = nullptr;
};
