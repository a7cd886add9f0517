#pragma once
#include <QDialog>
#include <string>
#include <vector>

#include "camerasettings/CamPageContext.h"
#include "core/CameraData.h"
#include "ui/toolkit/JpegPicture.h"

class CAlertFirePage;
class CAlertTypePage;
class CCamBasicPage;
class CCamPage;
class CEventSchedulerPage;
class CMotionPage;
class CSkinButton;
class CSkinImageHandButton;
class CSkinStateHandButton;
class CSysDataStore;
class CVideoTextPage;
class QTreeWidget;

// The camera settings (template 387): every setting of one camera on six tab pages, with the camera
// list down the left through which the user moves from camera to camera. The pages edit a working
// copy; Apply and OK validate it, write it into the camera list (keeping what the engine wrote there
// since the dialog read it), tell the hub about codec changes and save SysData.dat; a camera switch
// writes it into the list only; Cancel puts back the list as it was at the last Apply. A refused
// Apply, or a save that failed, keeps the dialog open. In wizard mode the list is never written and
// the wizard reads the working copy back. UI thread.
class CSetDlgCamEdit : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 387;
    static constexpr int kSkinId = 569;
    static constexpr int kTitleSkinId = 614;
    static constexpr int kIconId = 166;
    static constexpr int kListIconId = 540;
    enum ControlIdNumber {
        kTabBasic = 1238,
        kTabMotion = 1239,
        kTabAlert = 1240,
        kTabFire = 1241,
        kTabScheduler = 1243,
        kTabVideo = 1556,
        kPageFrame = 1242,
        kCameraList = 1557,
        kTitle = 1673,
        kApply = 1235,
        kDefault = 1236,
        kOk = 1,
        kCancel = 2,
    };
    static constexpr int kTabs = 6;
    // The tab keys in strip order.
    static const char* const kTabKeys[kTabs];

    CSetDlgCamEdit(CSysDataStore& store, CamHubAccess hub, QWidget* parent = nullptr);
    ~CSetDlgCamEdit() override;

    // What the opener gives before OnInitDialog.
    void SetWorkingCopy(const CCameraData& camera) { m_camera = camera; }
    void SetTabKey(const std::string& key) { m_tabKey = key; }
    void SetDevices(const CaptureDeviceTable* devices, int count);
    void SetWizardMode(int on) { m_bWizard = on; }
    // The edited camera's index, for the dialog and every page.
    void SetCameraIndex(int index);
    // Builds the pages and shows the working copy, on the tab of the tab key.
    void OnInitDialog();

    const std::string& TabKey() const { return m_tabKey; }
    int CameraIndex() const { return m_nCameraIndex; }
    const CCameraData& WorkingCopy() const { return m_camera; }
    CCamBasicPage* BasicPage() const { return m_basic; }
    CMotionPage* MotionPage() const { return m_motion; }
    CVideoTextPage* VideoTextPage() const { return m_text; }
    CCamPage* Page(const std::string& key) const;
    QTreeWidget* CameraList() const { return m_list; }

    void SelectTab(const std::string& key);
    // A click on a tab button: the tab is selected as when the dialog opens on it.
    void OnTabClicked(const std::string& key);
    // Apply: true when the copy was valid, written and saved.
    bool OnApply();
    void OnOK();
    void OnDefault();
    void OnCameraListClick();
    void reject() override;  // Cancel and the close box

    // The messages the pages send the dialog.
    int64_t OnPageMessage(uint32_t message, uint64_t wParam, int64_t lParam);

    // Checks the working copy against the camera list; appends one CR LF-ended line per fault.
    bool ValidateCamera(std::string& faults);
    // `result` about to replace the listed camera `live`, read as `before`: what the engine changed in
    // the list since then (status, device index and path, scheduler entries that ended) stays.
    static void KeepEngineFields(CCameraData& result, const CCameraData& before, const CCameraData& live);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PlaceControls();
    void InitCameraList();
    void FillCameraList();
    void SelectRow(int row);
    int SelectedRow() const;
    void CreatePages();
    void SwitchPage();
    void ShowCurrentPage();
    void LoadCameraToPages();
    void SavePagesToCamera();
    void StopPreviews();
    void OnPageChanged();
    void ShowTitle(const std::string& text);
    int TabIndex(const std::string& key) const;
    std::vector<CCameraData>& Cameras() const;

    CSysDataStore& m_store;
    CamHubAccess m_hub;
    CCameraData m_camera;  // the working copy
    CCameraData m_loaded;  // the listed camera as the working copy was read from it
    std::string m_tabKey = "basic";
    std::string m_strTitle;
    int m_bWizard = 0;
    int m_nCameraIndex = -1;
    std::vector<CCameraData> m_snapshot;
    const CaptureDeviceTable* m_devices = nullptr;
    int m_nDeviceCount = -1;

    CCamBasicPage* m_basic = nullptr;
    CMotionPage* m_motion = nullptr;
    CAlertTypePage* m_alertType = nullptr;
    CAlertFirePage* m_alertFire = nullptr;
    CEventSchedulerPage* m_scheduler = nullptr;
    CVideoTextPage* m_text = nullptr;
    CSkinStateHandButton* m_tabs[kTabs] = {};
    CSkinImageHandButton* m_apply = nullptr;
    CSkinImageHandButton* m_default = nullptr;
    CSkinImageHandButton* m_ok = nullptr;
    CSkinImageHandButton* m_cancel = nullptr;
    CSkinButton* m_title = nullptr;
    QTreeWidget* m_list = nullptr;
    QRect m_pageFrame;
    CJpegPicture m_skin;
};
