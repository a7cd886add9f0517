#include "ui/views/PaneView.h"

#include <QPainter>

CPaneView::CPaneView(const HubLink& hub, const LayoutRow& layout, QWidget* parent, int paneCount)
    : CViewBase(hub, layout, parent), m_paneSlots(static_cast<size_t>(paneCount), -1) {}

void CPaneView::AssignCameras(int first, int count) {
    int c = first;
    for (int k = 0; k < PaneCount(); ++k) {
        if (k < FilledPanes() && count > k) {
            m_paneSlots[static_cast<size_t>(k)] = c;
            ++c;
            if (c >= kSlotCount || c >= count) c = 0;
        } else {
            m_paneSlots[static_cast<size_t>(k)] = -1;
        }
    }
    update();
}

void CPaneView::DrawCycleCountdown(int period, int elapsed) {
    m_cycleText = CycleCountdownText(period, elapsed);
    update();
}

void CPaneView::paintEvent(QPaintEvent* event) {
    CViewBase::paintEvent(event);
    QPainter p(this);
    for (int k = 0; k < PaneCount(); ++k) {
        QRect r = PaneRect(k);
        QImage picture = PictureOfSlot(m_paneSlots[static_cast<size_t>(k)]);
        if (m_paneSlots[static_cast<size_t>(k)] >= 0 && !picture.isNull())
            p.drawImage(r, picture);
        else
            p.fillRect(r, Qt::black);
    }
    if (!m_cycleText.empty()) {
        p.setPen(Qt::white);
        p.drawText(QPoint(8, 16), QString::fromStdString(m_cycleText));
    }
}
