#pragma once
#include <QImage>
#include <array>

#include "camerasettings/AddCamPage.h"

class QLabel;
class QRadioButton;

// Step 2 of the add-camera wizard: the view type radios and the four preview frames, which the hub
// fills with the chosen device's live picture in each orientation. UI thread.
class CAddCamPreviewPage : public CAddCamPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1004;
    static constexpr int kTitle = 2257;
    static constexpr int kNormal = 1103, kTopDown = 1104, kMirror = 1105, kTopDownMirror = 1106;
    // The frames: as captured, upside down, mirrored, upside-down mirrored.
    static constexpr std::array<int, 4> kFrames = {2192, 2193, 2194, 2195};

    explicit CAddCamPreviewPage(QWidget* parent);

    // 0 normal, 1 upside down, 2 mirrored, 6 upside-down mirrored, by the checked radio.
    int ViewType() const;
    // Shows one picture per frame, in kFrames order, stretched to the frame.
    void ShowPictures(const std::array<QImage, 4>& pictures);

private:
    std::array<QRadioButton*, 4> m_radios{};
    std::array<QLabel*, 4> m_frames{};
};
