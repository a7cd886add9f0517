#pragma once
#include <QImage>
#include <QTimer>
#include <memory>

#include "camerasettings/CamPage.h"

class IpCameraPreviewThread;
class QComboBox;
class QLabel;
class QLineEdit;

// The "motion" tab (template 391): sensitivity, detection interval and the seven action delays, with
// a live motion preview while the tab is shown: each frame of the local device is compared with the
// one before, the moving pixels are painted red, the share of moving pixels is shown and the alarm
// sounds above the sensitivity. An IP camera shows one still picture fetched off the UI thread.
// UI thread.
class CMotionPage : public CCamPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 391;
    static constexpr int kSkinId = 577;
    enum ControlIdNumber {
        kRatio = 1307,
        kSensitivity = 1306,
        kInterval = 1560,
        kVideoDelay = 1563,
        kSnapDelay = 1565,
        kSoundDelay = 1567,
        kRunDelay = 1562,
        kEmailDelay = 1564,
        kFtpDelay = 1566,
        kUrlDelay = 1568,
        kPreview = 1147,
    };

    CMotionPage(const CamPageContext& context, QWidget* parent);
    ~CMotionPage() override;

    void Load(const CCameraData& camera) override;
    void Save(CCameraData& camera) const override;
    void StartPreview() override;
    void StopPreview() override;
    void TakeOverCamera() override;

    // The basic tab's current choice, taken when the tab is shown.
    void SetViewType(int viewType) { m_nViewType = viewType; }
    bool PreviewRunning() const { return m_timer.isActive(); }
    QImage PreviewPicture() const { return m_picture; }

    // One preview step on `frame`: turned, compared with the previous turned frame on every second
    // call, marked and shown. Public for the timer and for tests that feed their own frames.
    void PreviewFrame(const Frame& frame);

private:
    void ReadReference();
    void StartIpPreview();
    // One step of the preview timer: the device's newest frame, or the engine's newest picture of a
    // listed IP camera, compared with the one before.
    void PreviewStep();
    // The page's camera is a listed IP camera, enabled and available.
    bool ShowsListedIpCamera() const;
    void ShowPicture(const QImage& picture);

    int m_nSensitivity = 15;
    int m_nInterval = 100;
    int m_nViewType = 0;
    int m_nDetect = 0;
    QImage m_previous;  // the last turned frame, without its red marks
    QImage m_picture;
    QTimer m_timer;
    std::unique_ptr<IpCameraPreviewThread> m_ipPreview;

    QLineEdit* m_ratio = nullptr;
    QComboBox* m_sensitivity = nullptr;
    QComboBox* m_interval = nullptr;
    QComboBox* m_delays[7] = {};
    QLabel* m_preview = nullptr;
};
