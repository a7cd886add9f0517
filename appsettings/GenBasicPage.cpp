/*
 * Ties each check box of the page to one field of the general settings through a table of rows.
 * Building, loading and saving all go through the same switch set, so a new switch needs only a
 * new row here.
 */
#include "appsettings/GenBasicPage.h"

#include <QPainter>

#include "core/GeneralData.h"
#include "dialogkit/ControlPlates.h"
#include "ui/toolkit/ControlId.h"

CGenBasicPage::CGenBasicPage(std::function<void()> changed, QWidget* parent)
    : CAnchorDialog(kTemplateId, parent) {
    using Row = SwitchBoxes<CGeneralData>::Row;
    // Each row holds the control id, the text, the field and whether the box is shown. The two
    // rows with false stay hidden but take part in Load and Save, which keeps their stored values.
    const std::vector<Row> rows = {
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
    // Without a skin picture the page keeps the size it already has.
    if (!m_skin.IsEmpty()) resize(m_skin.GetSizeInPixels());
    m_switches.Build(this, rows, 40, 36, std::move(changed));
    UseLightText(this);
}

void CGenBasicPage::Load(const CGeneralData& general) {
    m_switches.Load(general);
}

void CGenBasicPage::Save(CGeneralData& general) const {
    m_switches.Save(general);
}

void CGenBasicPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_skin.Render(painter, rect(), CJpegPicture::kFitted);
}
