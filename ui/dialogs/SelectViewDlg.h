#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

#include "ui/dialogs/SkinPanelDialog.h"
#include "ui/hub/HubSender.h"

// The view-mode chooser (template 1008): one skinned button per layout. Each click asks the main
// window to switch to that layout and leaves the chooser open on top, so layout after layout can be
// tried; "Close" ends it, Enter does nothing. It can be dragged by any point of its client area.
// The hub creates it and runs it modally. UI thread.
class CSelectViewDlg : public CSkinPanelDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1008;
    static constexpr int kSkinId = 1069;
    static constexpr int kCloseId = 2251;
    static constexpr int kHintId = 2252;

    CSelectViewDlg(HubSender send, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void LayoutButtons();
    void OnLayoutButton(int viewNumber);

    HubSender m_send;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
