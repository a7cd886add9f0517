#pragma once
#include <QPointer>

#include "camerasettings/AlertPage.h"

class CAlertType;

// The e-mail alert page: the SMTP server and account, the recipient, the message and what it carries.
// Test sends one mail with the edited settings; the mail goes out off the UI thread and its result is
// shown when it is known, the page staying usable meanwhile. UI thread.
class CEmailAlertPage : public CAlertPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 398;
    enum ControlIdNumber {
        kServer = 1299,
        kPort = 1300,
        kSender = 1301,
        kPassword = 1302,
        kAuth = 1303,
        kAttach = 1304,
        kRecipient = 1305,
        kMessage = 1602,
        kLength = 1978,
        kDurationLabel = 1979,
        kSecondLabel = 1980,
        kTest = 1675,
    };

    CEmailAlertPage(const CamPageContext& context, QWidget* parent);

    void Load(const CCameraData& camera) override;
    void Save(CCameraData& camera) const override;
    void OnTest();
    // True while a test mail is on its way.
    bool Testing() const;

private:
    QLineEdit* m_server = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_sender = nullptr;
    QLineEdit* m_password = nullptr;
    QComboBox* m_auth = nullptr;
    MediaChoice m_attach;
    QLineEdit* m_recipient = nullptr;
    QLineEdit* m_message = nullptr;
    CSkinImageHandButton* m_test = nullptr;
};
