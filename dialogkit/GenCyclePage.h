#pragma once
#include <cstdint>
#include <vector>

#include "ui/toolkit/AnchorDialog.h"
#include "ui/toolkit/JpegPicture.h"

class CGeneralData;
class QComboBox;

// The "cycle" page of the general settings: the camera-tour period of each layout in seconds, typed
// or picked. UI thread.
class CGenCyclePage : public CAnchorDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 418;
    static constexpr int kSkinId = 623;

    explicit CGenCyclePage(QWidget* parent);

    void Load(const CGeneralData& general);
    // A period is taken only when its text reads as a whole number.
    void Save(CGeneralData& general) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Period {
        QComboBox* combo;
        int32_t CGeneralData::*field;
    };
    std::vector<Period> m_periods;
    CJpegPicture m_skin;
};
