#pragma once
#include "camerasettings/AlertPage.h"

class QRadioButton;

// The sound alert page: the computer alarm or a WAV file, and a Test that plays the file in the box
// (the alarm when it is empty), whichever choice is checked. UI thread.
class CSoundAlertPage : public CAlertPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 396;
    enum ControlIdNumber {
        kAlarm = 1336,
        kWav = 1337,
        kPath = 1335,
        kBrowse = 1090,
        kClear = 1469,
        kTest = 1468
    };

    CSoundAlertPage(const CamPageContext& context, QWidget* parent);

    void Load(const CCameraData& camera) override;
    void Save(CCameraData& camera) const override;
    void OnTest();

private:
    void OnChoice(int choice);
    void OnBrowse();
    void OnClear();

    QRadioButton* m_alarm = nullptr;
    QRadioButton* m_wav = nullptr;
    QLineEdit* m_path = nullptr;
};
