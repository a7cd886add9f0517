/*
 * Lays out four preview frames in a grid, each with its radio button below, and turns the checked
 * radio into a view type number. One index, 0 to 3, ties together the cell table, kFrames, the
 * radios, the frames and the pictures given to ShowPictures.
 */
#include "camerasettings/AddCamPreviewPage.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>

#include "ui/toolkit/ControlId.h"

CAddCamPreviewPage::CAddCamPreviewPage(QWidget* parent) : CAddCamPage(kTemplateId, parent) {
    AddTitle(kTitle, "Step 2: Preview - Select view types");
    struct Cell {
        int radio;
        const char* text;
    };
    // The order matters: it must match kFrames, and ViewType reads the radios by position.
    static constexpr Cell kCells[] = {{kNormal, "Normal Preview"},
                                      {kTopDown, "Topside Down"},
                                      {kMirror, "Mirror   (Leftside right)"},
                                      {kTopDownMirror, "TopDown Mirror"}};
    // Frames of 117 x 78 dialog units, two by two.
    const QSize frame(176, 128);
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        // Columns start at x 60 and 310, rows at y 56 and 208, so cell 2 is the lower left one at
        // (60, 208).
        const int x = i % 2 == 0 ? 60 : 310;
        const int y = i < 2 ? 56 : 208;
        auto* picture = new QLabel(this);
        SetControlId(picture, kFrames[static_cast<size_t>(i)]);
        picture->setGeometry(QRect(QPoint(x, y), frame));
        picture->setFrameShape(QFrame::Box);
        picture->setScaledContents(true);
        picture->setStyleSheet("background: black; color: #5B9BD5;");
        m_frames[static_cast<size_t>(i)] = picture;
        auto* radio = new QRadioButton(kCells[i].text, this);
        SetControlId(radio, kCells[i].radio);
        radio->setGeometry(x, y + frame.height() + 4, frame.width(), 22);
        group->addButton(radio);
        m_radios[static_cast<size_t>(i)] = radio;
    }
    m_radios[0]->setChecked(true);
    UsePageColours();
}

int CAddCamPreviewPage::ViewType() const {
    if (m_radios[0]->isChecked()) return 0;
    if (m_radios[1]->isChecked()) return 1;
    if (m_radios[2]->isChecked()) return 2;
    // The fourth radio, which combines both flips, maps to 6 and not to its index 3.
    return 6;
}

void CAddCamPreviewPage::ShowPictures(const std::array<QImage, 4>& pictures) {
    // A null image leaves its frame showing the picture it had before.
    for (size_t i = 0; i < pictures.size(); ++i)
        if (!pictures[i].isNull()) m_frames[i]->setPixmap(QPixmap::fromImage(pictures[i]));
}
