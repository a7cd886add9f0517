#pragma once
#include <functional>
#include <string>
#include <vector>

#include "camerasettings/AddCamPage.h"
#include "engine/capture/CaptureDeviceTable.h"

class CCameraData;
class QCheckBox;
class QComboBox;
class QLabel;
class QTreeWidget;

// Step 1 of the add-camera wizard: the device combo, the sharing check box and the devices that
// cameras already use. UI thread.
class CAddCamDevicePage : public CAddCamPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1003;
    static constexpr int kTitle = 2256;
    static constexpr int kDeviceCombo = 2198;
    static constexpr int kShareCheck = 2197;
    static constexpr int kUsedList = 1150;
    static constexpr int kPleaseWait = 2262;

    // `cameras` and `devices` are borrowed for the page's life.
    CAddCamDevicePage(const std::vector<CCameraData>& cameras, const CaptureDeviceTable& devices,
                      int deviceCount, QWidget* parent);

    void FillDeviceCombo();
    void FillUsedDeviceList();
    // The selected device, else the combo's text without blanks at either end.
    std::string DeviceText() const;
    bool HasSelection() const;
    void ShowPleaseWait(bool on);

signals:
    // A device was picked from the combo's list.
    void DeviceChanged();

private:
    const std::vector<CCameraData>& m_cameras;
    const CaptureDeviceTable& m_devices;
    int m_deviceCount;
    QComboBox* m_combo = nullptr;
    QCheckBox* m_share = nullptr;
    QTreeWidget* m_used = nullptr;
    QLabel* m_wait = nullptr;
};
