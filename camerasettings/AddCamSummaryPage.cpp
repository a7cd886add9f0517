/*
 * Builds a page of read-only boxes and fills them from ready-made strings. The constructor leaves
 * them empty; each call of Show replaces all the texts, and nothing is read back from the page.
 */
#include "camerasettings/AddCamSummaryPage.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "ui/toolkit/ControlId.h"

CAddCamSummaryPage::CAddCamSummaryPage(QWidget* parent) : CAddCamPage(kTemplateId, parent) {
    AddTitle(kTitle, "Summary for the new camera:");
    // Makes one row, a caption with its read-only box at the same height, and returns the box so
    // that Show can fill it later. Rows are 36 apart: 64, 100, 136, then 172 for the settings.
    auto box = [this](int id, const char* label, int y) {
        AddText(-1, label, QRect(30, y, 110, 24));
        auto* edit = new QLineEdit(this);
        SetControlId(edit, id);
        edit->setReadOnly(true);
        edit->setGeometry(150, y, 370, 24);
        return edit;
    };
    m_device = box(kDevice, "Video Device:", 64);
    m_name = box(kName, "Name:", 100);
    m_viewType = box(kViewType, "Preview Type:", 136);
    AddText(-1, "Settings:", QRect(30, 172, 110, 24));
    m_settings = new QPlainTextEdit(this);
    SetControlId(m_settings, kSettings);
    m_settings->setReadOnly(true);
    m_settings->setGeometry(150, 172, 370, 80);
    UsePageColours();
}

void CAddCamSummaryPage::Show(const std::string& device, const std::string& name, const std::string& viewType,
                              const std::string& settings) {
    m_device->setText(QString::fromStdString(device));
    m_name->setText(QString::fromStdString(name));
    m_viewType->setText(QString::fromStdString(viewType));
    // Set as plain text, so markup characters in the settings appear as they are.
    m_settings->setPlainText(QString::fromStdString(settings));
}
