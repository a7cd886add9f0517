#pragma once
#include <QDialog>
#include <QPointer>
#include <string>
#include <vector>

#include "ui/toolkit/JpegPicture.h"

class CRemoteMonitorData;
class CSkinToggleButton;
class CSysDataStore;
class CViewToolTip;
class QButtonGroup;
class QCheckBox;

// "Remote Video Monitoring Setting" (template 773): the web server's record, with the IP filter on a
// working copy and the weekly hours of the automatic start and stop. OK takes the controls into a
// copy and refuses an empty home folder, a port outside 1..65535 and authorisation without user
// name and password; only then are the record and SysData.dat written. Cancel and a refused OK
// leave the record as it was. UI thread.
class CRM1125Dlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 773;
    static constexpr int kSkinId = 1072;
    static constexpr int kCameraBoxes = 16;
    enum ControlIdNumber {
        kEnable = 1887,
        kHomeDir = 1881,
        kBrowse = 1880,
        kClear = 1319,
        kPort = 1883,
        kAuthorization = 1567,
        kUser = 1900,
        kPassword = 1901,
        kFps = 2018,
        kFirstWay = 1103,  // way n is 1102 + n
        kIpFilter = 1882,
        kAutomatic = 2253,
        kAllCameras = 2255,
        kCheckedCameras = 2256,
        kOk = 1,
        kCancel = 2,
    };

    explicit CRM1125Dlg(CSysDataStore& store, QWidget* parent = nullptr);
    ~CRM1125Dlg() override;

    // Control id of the hour button of weekday `day` (0 = Sunday) and `hour`.
    static int HourButtonId(int day, int hour);
    // Control id of camera box `i` (0..15).
    static int CameraBoxId(int i);

    // The IP filter as edited here, stored by OK.
    std::vector<std::string> m_ipFilter;
    int m_bIpFilterOn = 0;
    int m_nIpFilterMode = 1;

    // Text of the "Setting" button's tooltip; `atOpening` gives the longer text for a filter that is off.
    std::string FilterSummary(bool atOpening) const;
    int RefreshWay() const { return m_nRefreshWay; }

    void OnOK();
    void OnIpFilter();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The headings, the note and the grid's day and hour labels that the skin carries.
    void AddSkinTexts();
    void LoadSettings();
    void SaveSettings(CRemoteMonitorData& rm) const;
    void EnableAll();
    void DisableAll();
    void FillCameraChecks(bool enabled);
    void ShowGrid(bool shown);
    void OnAutomatic();
    void SetWay(int way);
    QWidget* Control(int id) const;
    bool Checked(int id) const;

    CSysDataStore& m_store;
    int m_nRefreshWay = 1;
    std::vector<CSkinToggleButton*> m_hours;  // 24 * weekday + hour
    QButtonGroup* m_ways = nullptr;
    QButtonGroup* m_scope = nullptr;
    CViewToolTip* m_toolTip = nullptr;
    CJpegPicture m_skin;
};
