#pragma once
#include "camerasettings/AlertPage.h"

class QCheckBox;

// The FTP alert page: the server, account, folder, what is uploaded and under which name. Test uploads
// once with the edited settings, off the UI thread; the result is shown when it is known. UI thread.
class CFtpAlertPage : public CAlertPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 482;
    enum ControlIdNumber {
        kServer = 1457,
        kUser = 1458,
        kPassword = 1459,
        kPort = 1460,
        kFileKind = 1461,
        kDirectory = 1462,
        kUsePrefix = 1102,
        kPrefix = 1926,
        kLength = 1982,
        kDurationLabel = 1981,
        kSecondLabel = 1983,
        kTest = 1676,
    };
    static constexpr int kTestX = 275, kTestY = 177;

    CFtpAlertPage(const CamPageContext& context, QWidget* parent);

    void Load(const CCameraData& camera) override;
    void Save(CCameraData& camera) const override;
    void OnTest();
    bool Testing() const;

private:
    QLineEdit* m_server = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_port = nullptr;
    MediaChoice m_kind;
    QLineEdit* m_dir = nullptr;
    QCheckBox* m_usePrefix = nullptr;
    QLineEdit* m_prefix = nullptr;
    CSkinImageHandButton* m_test = nullptr;
};
