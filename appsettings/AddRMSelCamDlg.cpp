/*
 * Offers the stored cameras' names in an editable list and, on OK, keeps the text that stands in
 * it. The text is not compared with the list, so a typed name need not belong to a stored camera.
 */
#include "appsettings/AddRMSelCamDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "core/SysDataStore.h"
#include "dialogkit/AppSettingsText.h"
#include "platform/app/MessageBox.h"
#include "ui/toolkit/ControlId.h"

CAddRMSelCamDlg::CAddRMSelCamDlg(const CSysDataStore& store, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Add the remote monitor camera");
    (new QLabel("Please select one camera and add it to the remote monitor list:", this))
        ->setGeometry(12, 12, 400, 20);
    m_combo = new QComboBox(this);
    SetControlId(m_combo, kCameraCombo);
    m_combo->setEditable(true);
    // Without this, pressing Enter in the edit field would add the typed text to the list as a new
    // item.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setGeometry(12, 40, 320, 24);
    for (const CCameraData& camera : store.m_sysData.m_cameras)
        m_combo->addItem(QString::fromStdString(camera.m_strName));
    m_combo->model()->sort(0);
    // Filling an empty combo box selects an item by itself; clearing that makes an OK without any
    // choice reach the empty-name refusal.
    m_combo->setCurrentIndex(-1);
    m_combo->clearEditText();
    auto* ok = new QPushButton("OK", this);
    SetControlId(ok, 1);
    ok->setGeometry(90, 84, 80, 26);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CAddRMSelCamDlg::accept);
    auto* cancel = new QPushButton("Cancel", this);
    SetControlId(cancel, 2);
    cancel->setGeometry(200, 84, 80, 26);
    connect(cancel, &QPushButton::clicked, this, &CAddRMSelCamDlg::reject);
    resize(420, 124);
}

void CAddRMSelCamDlg::accept() {
    const std::string name = m_combo->currentText().toStdString();
    if (name.empty()) {
        MessageBox(kSettingsBoxTitle, "Please select one camera name first.");
        return;
    }
    m_name = name;
    QDialog::accept();
}
