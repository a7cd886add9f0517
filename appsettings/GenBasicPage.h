#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "core/GeneralData.h"
#include "dialogkit/SwitchBoxes.h"
#include "ui/toolkit/AnchorDialog.h"
#include "ui/toolkit/JpegPicture.h"

// The "basic" page of the general settings: start-up, tray and log switches, one check box each.
// Two of them are hidden but still loaded and saved. UI thread.
class CGenBasicPage : public CAnchorDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 416;
    static constexpr int kSkinId = 622;

    // `changed` is called, synchronously, on every click of a check box.
    CGenBasicPage(std::function<void()> changed, QWidget* parent);

    void Load(const CGeneralData& general);
    void Save(CGeneralData& general) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SwitchBoxes<CGeneralData> m_switches;
    CJpegPicture m_skin;
};
