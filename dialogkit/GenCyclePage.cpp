/*
 * Builds one row for each camera layout from a table that ties a control id and a caption to an
 * int field of CGeneralData. The constructor records each combo box with its field in m_periods,
 * and Load and Save walk that list, so the table alone decides which box shows and fills which
 * field.
 */
#include "dialogkit/GenCyclePage.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>

#include "core/GeneralData.h"
#include "dialogkit/AppSettingsText.h"
#include "dialogkit/ControlPlates.h"
#include "ui/toolkit/ControlId.h"

CGenCyclePage::CGenCyclePage(QWidget* parent) : CAnchorDialog(kTemplateId, parent) {
    struct Row {
        int id;
        const char* text;
        int32_t CGeneralData::*field;
    };
    const Row rows[] = {
        {1579, "1 camera [Standard] cycle period:", &CGeneralData::m_nCycle1Std},
        {1580, "1 camera [800*600] cycle period:", &CGeneralData::m_nCycle1At800},
        {1581, "1 camera [1024*768] cycle period:", &CGeneralData::m_nCycle1At1024},
        {1110, "3 Camera [Horizontal] cycle period:", &CGeneralData::m_nCycle3H},
        {1111, "3 Camera [Vertical] cycle period:", &CGeneralData::m_nCycle3V},
        {1112, "4 Camera [Horizontal] cycle period:", &CGeneralData::m_nCycle4H},
        {1113, "4 Camera [Vertical] cycle period:", &CGeneralData::m_nCycle4V},
        {1114, "4 Camera [800*600] cycle period:", &CGeneralData::m_nCycle4At800},
        {1115, "4 Camera [1024*768] cycle period:", &CGeneralData::m_nCycle4At1024},
        {1116, "9 Camera [800*600] cycle period:", &CGeneralData::m_nCycle9At800},
        {1117, "9 Camera [1024*768] cycle period:", &CGeneralData::m_nCycle9At1024},
    };
    m_skin.LoadFromResource(kSkinId);
    // Without a picture the page keeps the size it already has.
    if (!m_skin.IsEmpty()) resize(m_skin.GetSizeInPixels());
    int y = 20;
    for (const Row& row : rows) {
        auto* label = new QLabel(row.text, this);
        label->setGeometry(40, y, 240, 22);
        auto* combo = new QComboBox(this);
        SetControlId(combo, row.id);
        combo->setEditable(true);
        // Enter in an editable box would otherwise add the typed text to its list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        for (int n : {3, 5, 10, 20, 30, 40, 50, 60, 90}) combo->addItem(QString::number(n));
        combo->setGeometry(290, y, 70, 22);
        auto* unit = new QLabel("seconds", this);
        unit->setGeometry(370, y, 80, 22);
        // Eleven rows 30 pixels apart put the first at y 20 and the last at 320.
        m_periods.push_back({combo, row.field});
        y += 30;
    }
    UseLightText(this);
}

void CGenCyclePage::Load(const CGeneralData& general) {
    // The edit text can show a number outside the list, such as 7, which picking an entry could
    // not.
    for (const Period& p : m_periods) p.combo->setEditText(QString::number(general.*p.field));
}

void CGenCyclePage::Save(CGeneralData& general) const {
    // A field whose text gives no number keeps its former value, and the other rows are still
    // saved.
    for (const Period& p : m_periods)
        if (auto n = ReadInt32(p.combo->currentText())) general.*p.field = *n;
}

void CGenCyclePage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_skin.Render(painter, rect(), CJpegPicture::kFitted);
}
