#include "ui/views/GUITab34VH.h"

#include "ui/toolkit/ControlId.h"

CGUITab34VH::CGUITab34VH(const HubLink& hub, const LayoutRow& layout, QWidget* parent)
    : CPaneView(hub, layout, parent, 4) {
    SetControlId(this, 785);
    if (m_hub.state) AssignCameras(m_hub.state->currentSlot, m_hub.countAvailableCameras ? m_hub.countAvailableCameras() : 0);
}

QRect CGUITab34VH::PaneRect(int pane) const {
    const int n = FilledPanes();
    const bool vertical = m_layout.skinId == 637 || m_layout.skinId == 639;
    const int w = m_layout.viewW, h = m_layout.viewH, gap = 6;
    if (vertical) {
        const int ph = (h - gap * (n + 1)) / n;
        return QRect(gap, gap + pane * (ph + gap), w - 2 * gap, ph);
    }
    const int pw = (w - gap * (n + 1)) / n;
    return QRect(gap + pane * (pw + gap), gap, pw, h - 2 * gap);
}
