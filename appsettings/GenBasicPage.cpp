#include "appsettings/GenBasicPage.h"

#include <QCheckBox>
#include <QPainter>

#include "appsettings/ControlPlates.h"
#include "core/GeneralData.h"
#include "ui/toolkit/ControlId.h"

CGenBasicPage::CGenBasicPage(std::function<void()> changed, QWidget* parent)
    : CAnchorDialog(kTemplateId, parent) {
    struct Row {
        int id;
        const char* text;
        int32_t CGeneralData::*field;
        bool shown;
    };
    const Row rows[] = {
        {1324, "Start on windows startup", &CGeneralData::m_bStartWithWindows, true},
        {1325, "Minimize on startup", &CGeneralData::m_bMinimizeOnStart, true},
        {1326, "Show notification dialog(Lower-Right corner)", &CGeneralData::m_bShowNotification, false},
        {1327, "Enable alert automatically on startup", &CGeneralData::m_bAlertsOnAtStart, true},
        {1329, "Search new camera and add the new to the camera manager when startup",
         &CGeneralData::m_bAddNewCamerasAtStart, true},
        {1330, "Minimize to the system tray", &CGeneralData::m_bMinimizeToTray, true},
        {1569, "Donot save the log to the log file when exiting", &CGeneralData::m_bNoLogSaveOnExit, true},
        {1570, "Disable event logging to improve the application performance",
         &CGeneralData::m_bNoEventLogging, false},
    };
    m_skin.LoadFromResource(kSkinId);
    if (!m_skin.IsEmpty()) resize(m_skin.GetSizeInPixels());
    int y = 40;
    for (const Row& row : rows) {
        auto* check = new QCheckBox(row.text, this);
        SetControlId(check, row.id);
        check->setAttribute(Qt::WA_TranslucentBackground);
        if (row.shown) {
            check->setGeometry(30, y, 520, 22);
            y += 36;
        } else {
            check->hide();
        }
        connect(check, &QCheckBox::clicked, this, [changed] {
            if (changed) changed();
        });
        m_boxes.push_back({check, row.field});
    }
    UseLightText(this);
}

void CGenBasicPage::Load(const CGeneralData& general) {
    for (const Box& box : m_boxes) box.check->setChecked(general.*box.field != 0);
}

void CGenBasicPage::Save(CGeneralData& general) const {
    for (const Box& box : m_boxes) general.*box.field = box.check->isChecked() ? 1 : 0;
}

void CGenBasicPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_skin.Render(painter, rect(), CJpegPicture::kFitted);
}
