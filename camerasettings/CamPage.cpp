/*
 * Carries what the tab pages share: skin and size, the change report to the dialog, the choice of
 * the previewed camera and the turning of its frames. Each page keeps its own copy of the context,
 * so a new camera index must be set on each page.
 */
#include "camerasettings/CamPage.h"

#include <QPainter>

#include "core/SysDataStore.h"
#include "engine/motion/FrameCopy.h"
#include "ui/hub/HubMessages.h"

const QColor CCamPage::kPlate(245, 243, 243);

CCamPage::CCamPage(int templateId, int skinId, const CamPageContext& context, QWidget* parent)
    : CAnchorDialog(templateId, parent), m_ctx(context) {
    if (skinId > 0) m_skin.LoadFromResource(skinId);
    resize(m_skin.IsEmpty() ? QSize(550, 350) : m_skin.GetSizeInPixels());
}

void CCamPage::PageChanged() {
    if (m_ctx.toDialog) m_ctx.toDialog(UWM_CAMERA_PAGE_CHANGED, 0, 0);
}

const CCameraData* CCamPage::PreviewCamera() const {
    if (m_ctx.wizard == 1) return m_ctx.camera;
    if (!m_ctx.store) return nullptr;
    const auto& cams = m_ctx.store->m_sysData.m_cameras;
    const int index = m_ctx.cameraIndex < 0 ? 0 : m_ctx.cameraIndex;
    if (index >= static_cast<int>(cams.size())) return nullptr;
    // Points into the store's list, so callers use it at once and must not keep it past a change
    // of that list.
    return &cams[static_cast<size_t>(index)];
}

QImage CCamPage::TurnedPicture(const Frame& frame, int viewType) {
    if (frame.Empty()) return {};
    QImage picture(frame.width, frame.height, QImage::Format_BGR888);
    // QImage pads each row to a multiple of four bytes, so the true row length goes along: 235
    // pixels need 705 bytes, but the row takes 708.
    BgrView target{picture.bits(), picture.width(), picture.height(),
                   static_cast<int>(picture.bytesPerLine())};
    const ConstBgrView source = ViewOf(frame);
    int result;
    switch (viewType) {
        case 1:
            result = CopyFrameTopDown(source, target);
            break;
        case 2:
            result = CopyFrameMirror(source, target);
            break;
        case 6:
            result = CopyFrameTopDownMirror(source, target);
            break;
        default:
            result = CopyFrameNormal(source, target);
            break;
    }
    return result < 0 ? QImage() : picture;
}

void CCamPage::paintEvent(QPaintEvent*) {
    // A page without a skin shows the dialog's own behind it.
    QPainter painter(this);
    m_skin.Render(painter, rect(), CJpegPicture::kFitted);
}
