#include "ui/views/GUITabMult.h"

#include "ui/toolkit/ControlId.h"

CGUITabMult::CGUITabMult(const HubLink& hub, const LayoutRow& layout, QWidget* parent)
    : CPaneView(hub, layout, parent, layout.paneCount > 0 ? layout.paneCount : 4) {
    SetControlId(this, 783);
    if (m_hub.state) AssignCameras(m_hub.state->currentSlot, m_hub.countAvailableCameras ? m_hub.countAvailableCameras() : 0);
}

QRect CGUITabMult::PaneRect(int pane) const {
    const int side = PaneCount() == 1 ? 1 : PaneCount() == 4 ? 2 : PaneCount() == 9 ? 3 : 4;
    const int gap = 4;
    const int cw = (m_layout.viewW - gap * (side + 1)) / side;
    const int ch = (m_layout.viewH - 40 - gap * (side + 1)) / side;
    return QRect(gap + (pane % side) * (cw + gap), 30 + gap + (pane / side) * (ch + gap), cw, ch);
}
