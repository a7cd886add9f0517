#pragma once
#include <QDialog>
#include <cstdint>
#include <functional>

#include "ui/toolkit/JpegPicture.h"

namespace kelview {

// "Select the view mode" (template 1003): one button per layout; a click asks the main window to
// switch to it at once and the chooser stays open, on top, until Close. UI thread.
class CSelectViewDlg : public QDialog {
    Q_OBJECT
public:
    using Send = std::function<int64_t(uint32_t message, uint64_t wParam, int64_t lParam)>;
    static constexpr int kTemplateId = 1003;
    static constexpr int kSkinId = 1000;
    static constexpr int kClose = 2251;

    // `send` reaches the main window.
    explicit CSelectViewDlg(Send send, QWidget* parent = nullptr);

    // The view number a layout button sends; 0 for another id.
    static int ViewNumberOf(int buttonId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void OnLayout(int viewNumber);

    Send m_send;
    CJpegPicture m_skin;
    QPoint m_dragOffset;
};

}  // namespace kelview
