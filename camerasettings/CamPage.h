#pragma once
#include <QImage>

#include "camerasettings/CamPageContext.h"
#include "ui/toolkit/AnchorDialog.h"
#include "ui/toolkit/JpegPicture.h"

class CCameraData;

// A tab page of the camera settings dialog: a modeless child that draws its skin, shows the working
// copy's fields (Load) and reads them back (Save). Every edit the user makes is reported to the
// dialog with UWM_CAMERA_PAGE_CHANGED. Pages with a live preview start and stop it when the dialog
// shows and leaves their tab. UI thread.
class CCamPage : public CAnchorDialog {
    Q_OBJECT
public:
    // The brush behind the pages' static texts.
    static const QColor kPlate;

    // `skinId` 0 or less: no skin of its own.
    CCamPage(int templateId, int skinId, const CamPageContext& context, QWidget* parent);

    virtual void Load(const CCameraData&) {}
    virtual void Save(CCameraData&) const {}
    virtual void SetCameraIndex(int index) { m_ctx.cameraIndex = index; }
    virtual void StartPreview() {}
    virtual void StopPreview() {}
    // After a camera switch: the preview follows the new camera.
    virtual void TakeOverCamera() {}

    int CameraIndex() const { return m_ctx.cameraIndex; }

    // The frame upright as `viewType` turns it (0 normal, 1 top-down, 2 mirror, 6 both; any other
    // value leaves it upright); a null picture for an empty frame.
    static QImage TurnedPicture(const Frame& frame, int viewType);

protected:
    void PageChanged();
    // The camera the preview shows: the listed camera at the page's index (-1 read as 0), or in
    // wizard mode the working copy. Null when there is none.
    const CCameraData* PreviewCamera() const;
    void paintEvent(QPaintEvent* event) override;

    CamPageContext m_ctx;
    CJpegPicture m_skin;
};
