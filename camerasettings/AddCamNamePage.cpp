/*
 * Builds a page with a single edit box and passes the camera name in and out as UTF-8 strings.
 */
#include "camerasettings/AddCamNamePage.h"

#include <QLineEdit>

#include "ui/toolkit/ControlId.h"

CAddCamNamePage::CAddCamNamePage(QWidget* parent) : CAddCamPage(kTemplateId, parent) {
    AddTitle(kTitle, "Step 3: Input the name of the new camera");
    AddText(-1, "Please input the camera name:", QRect(30, 70, 300, 22));
    m_name = new QLineEdit(this);
    SetControlId(m_name, kNameEdit);
    m_name->setGeometry(30, 98, 380, 26);
    UsePageColours();
}

std::string CAddCamNamePage::Name() const {
    // The limit counts UTF-16 units, not bytes: 255 letters "é" pass uncut and give 510 bytes of
    // UTF-8. SetName does not shorten what it shows.
    return m_name->text().left(kMaxNameLength).toStdString();
}

void CAddCamNamePage::SetName(const std::string& name) {
    m_name->setText(QString::fromStdString(name));
}
