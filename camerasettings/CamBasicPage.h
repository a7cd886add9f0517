#pragma once
#include <QTimer>
#include <memory>
#include <string>

#include "camerasettings/CamPage.h"

class IpCameraFetcher;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QCheckBox;
class QTreeWidget;
class CSkinImageHandButton;

// The "basic" tab (template 390): name, kind, capture device, the IP camera's address and login, the
// enabled flag and the view type, with a live preview: the local device's frames turned by the chosen
// view type, or the IP camera's pictures fetched off the UI thread. UI thread.
class CCamBasicPage : public CCamPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 390;
    static constexpr int kSkinId = 575;
    static constexpr int kPreviewTimerMs = 300;
    enum ControlIdNumber {
        kName = 1261,
        kLocal = 1270,
        kNetwork = 1263,
        kDevice = 1264,
        kUrl = 1269,
        kPort = 1345,
        kUser = 1089,
        kPassword = 1092,
        kStartPreview = 1267,
        kUsedList = 1148,
        kPreview = 1262,
        kNormal = 1103,
        kTopDown = 1104,
        kMirror = 1105,
        kTopDownMirror = 1106,
        kEnable = 1454,
    };

    CCamBasicPage(const CamPageContext& context, QWidget* parent);
    ~CCamBasicPage() override;

    void Load(const CCameraData& camera) override;
    void Save(CCameraData& camera) const override;
    void StartPreview() override;
    void StopPreview() override;
    void TakeOverCamera() override;

    int ViewType() const { return m_nViewType; }
    bool PreviewRunning() const { return m_timer.isActive(); }
    // The picture the preview shows now (null before the first).
    QImage PreviewPicture() const { return m_picture; }

    void LocalMode();
    void IpMode();

private:
    void OnKindClicked(bool local);
    void OnDeviceSelected();
    void OnViewTypeClicked(int viewType);
    void CheckViewType(int viewType);
    void FillDeviceBox();
    void PreviewStep();
    void FetchIpPicture();
    void ShowPicture(const QImage& picture);

    std::string m_strKind = "webcam";
    int m_nViewType = 0;
    int m_bKindChanged = 0;
    QTimer m_timer;
    QImage m_picture;
    std::unique_ptr<IpCameraFetcher> m_ipFetcher;  // made on first use

    QLineEdit* m_name = nullptr;
    QRadioButton* m_local = nullptr;
    QRadioButton* m_network = nullptr;
    QComboBox* m_device = nullptr;
    QLineEdit* m_url = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    CSkinImageHandButton* m_startPreview = nullptr;
    QTreeWidget* m_used = nullptr;
    QLabel* m_preview = nullptr;
    QRadioButton* m_viewRadios[4] = {};
    QCheckBox* m_enable = nullptr;
    QWidget* m_localOnly[4] = {};  // 1332, 1333, 1268, 1671
    QWidget* m_ipOnly[6] = {};     // 1334, 1344, 1346, 1347 and the edits' labels
};
