#pragma once
#include "camerasettings/AlertPage.h"

// The URL alert page: the address opened on an alert, with Copy and Paste; Test opens the typed
// address once, with "http://" put in front when it has no scheme, and changes no setting. UI thread.
class CUrlAlertPage : public CAlertPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 399;
    enum ControlIdNumber { kUrl = 1119, kTest = 1674, kCopy = 1675, kPaste = 1676 };

    CUrlAlertPage(const CamPageContext& context, QWidget* parent);

    void Load(const CCameraData& camera) override;
    void Save(CCameraData& camera) const override;
    void OnTest();
    // The address Test opens for the typed `text`.
    static std::string TestAddress(const QString& text);

private:
    void OnCopy();
    void OnPaste();

    QLineEdit* m_url = nullptr;
};
