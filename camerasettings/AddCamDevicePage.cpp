/*
 * Builds the page that offers capture devices and lists those that cameras already hold. Both
 * lists are made from the borrowed camera and device tables, once at construction; the combo is
 * refilled whenever the user clicks the sharing box. A pick from the combo goes out as
 * DeviceChanged, after which the owner can read HasSelection and DeviceText.
 */
#include "camerasettings/AddCamDevicePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>
#include <algorithm>

#include "core/CameraData.h"
#include "ui/toolkit/ControlId.h"

CAddCamDevicePage::CAddCamDevicePage(const std::vector<CCameraData>& cameras,
                                     const CaptureDeviceTable& devices, int deviceCount, QWidget* parent)
    : CAddCamPage(kTemplateId, parent), m_cameras(cameras), m_devices(devices), m_deviceCount(deviceCount) {
    AddTitle(kTitle, "Step 1: Select the video device for the new camera");
    m_combo = new QComboBox(this);
    SetControlId(m_combo, kDeviceCombo);
    m_combo->setEditable(true);
    // Text typed into the box must not become an item, since the list holds only devices from the
    // table.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setGeometry(30, 60, 380, 26);
    m_share = new QCheckBox("Enable different cameras to use one video device", this);
    SetControlId(m_share, kShareCheck);
    m_share->setGeometry(30, 100, 380, 24);
    m_share->setChecked(true);
    AddText(-1, "The video devices already used by other cameras", QRect(30, 140, 400, 22));
    m_used = new QTreeWidget(this);
    SetControlId(m_used, kUsedList);
    m_used->setGeometry(30, 166, 500, 150);
    m_used->setColumnCount(1);
    m_used->setHeaderLabels({QString()});
    m_used->setHeaderHidden(true);  // one column without a heading: an empty bar says nothing
    m_used->setColumnWidth(0, 400);
    m_used->setRootIsDecorated(false);
    m_wait = AddText(kPleaseWait, "Please wait...", QRect(30, 326, 200, 22));
    m_wait->hide();
    UsePageColours();

    // Picking from the list confirms a device; typing alone does not.
    connect(m_combo, &QComboBox::activated, this, [this] { emit DeviceChanged(); });
    // clicked comes from the user only, not from setChecked, so the constructor fills the combo
    // itself below.
    connect(m_share, &QCheckBox::clicked, this, [this] { FillDeviceCombo(); });
    FillDeviceCombo();
    FillUsedDeviceList();
}

// Rebuilds the list from the device table and drops the current pick. With sharing off, a device
// is left out if any webcam camera has its name, whatever that camera's status.
void CAddCamDevicePage::FillDeviceCombo() {
    m_combo->clear();
    const bool sharing = m_share->isChecked();
    // Keeps the index inside the table; a negative count gives an empty list.
    const int count = std::clamp(m_deviceCount, 0, kMaxCaptureDevices);
    for (int d = 0; d < count; ++d) {
        const std::string& name = m_devices[static_cast<size_t>(d)].displayName;
        const bool used = std::any_of(m_cameras.begin(), m_cameras.end(), [&](const CCameraData& c) {
            return c.m_strType == "webcam" && c.m_strDeviceName == name;
        });
        if (sharing || !used) m_combo->addItem(QString::fromStdString(name));
    }
    // Nothing is picked until the user picks it.
    m_combo->setCurrentIndex(-1);
    m_combo->setEditText(QString());
}

// Lists only webcam cameras whose status is "available" in any letter case, a narrower test than
// the one FillDeviceCombo uses.
void CAddCamDevicePage::FillUsedDeviceList() {
    m_used->clear();
    for (const CCameraData& c : m_cameras) {
        if (c.m_strType != "webcam" || QString::fromStdString(c.m_strStatus).toLower() != "available")
            continue;
        // The tree given as parent takes the item and owns it; clear() deletes it.
        new QTreeWidgetItem(m_used,
                            {QString::fromStdString(c.m_strDeviceName + " is used by " + c.m_strName)});
    }
}

std::string CAddCamDevicePage::DeviceText() const {
    // An index can remain set while the text has been edited, so both must agree. A picked name is
    // returned untouched, blanks included, to keep matching the device table; a typed " Cam A "
    // becomes "Cam A".
    if (m_combo->currentIndex() >= 0 && m_combo->currentText() == m_combo->itemText(m_combo->currentIndex()))
        return m_combo->currentText().toStdString();
    return m_combo->currentText().trimmed().toStdString();
}

// Tests the list index alone, not the text, so it is false right after each FillDeviceCombo.
bool CAddCamDevicePage::HasSelection() const {
    return m_combo->currentIndex() >= 0;
}

void CAddCamDevicePage::ShowPleaseWait(bool on) {
    m_wait->setVisible(on);
}
