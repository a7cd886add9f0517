/*
 * Holds what the views share: the link to the hub, the newest picture of each slot and the painted
 * background. New pictures are stored, then announced slot by slot through a virtual hook that a
 * subclass can narrow to the panes concerned. Commands leave through one send helper, which the
 * key handler uses too.
 */
#include "ui/views/ViewBase.h"

#include <QKeyEvent>
#include <QPainter>

#include "core/SysDataStore.h"
#include "ui/hub/HubMessages.h"
#include "ui/toolkit/ResourceRegistry.h"

CViewBase::CViewBase(const HubLink& hub, const LayoutRow& layout, QWidget* parent)
    : QWidget(parent), m_hub(hub), m_layout(layout) {
    // A plain QWidget takes no keyboard focus by default, so without this a click would not bring
    // Escape and Enter here.
    setFocusPolicy(Qt::StrongFocus);
}

int64_t CViewBase::Send(uint32_t message, uint64_t wParam, int64_t lParam) const {
    return m_hub.send ? m_hub.send(message, wParam, lParam) : kHubRefused;
}

void CViewBase::ShowPictures(const std::map<int, QImage>& pictures, const std::map<int, QImage>& fitted) {
    for (const auto& [slot, picture] : pictures) {
        // Stored before the hook runs, so an override can already read the new picture; slots
        // absent from the map keep their old one.
        m_pictures[slot] = picture;
        const auto f = fitted.find(slot);
        PictureChanged(slot, f == fitted.end() ? QImage() : f->second);
    }
}

void CViewBase::PictureChanged(int, const QImage&) {
    update();
}

QImage CViewBase::PictureOfSlot(int slot) const {
    auto it = m_pictures.find(slot);
    return it == m_pictures.end() ? QImage() : it->second;
}

std::string CViewBase::CycleCountdownText(int period, int elapsed) {
    // A zero period would divide by zero below. With a period of 20, 5 elapsed gives 15, while 0
    // and 20 both give 0.
    if (period <= 0) return {};
    int n = (period - elapsed) % period;
    std::string text = std::to_string(n);
    if (n < 10) text += "  ";
    return text;
}

std::string CViewBase::DelayCountdownText(int seconds) {
    std::string text = std::to_string(seconds);
    if (seconds < 10) text += "  ";
    return text;
}

void CViewBase::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The view continues the main window's skin: the same picture, shifted by the view's place.
    QImage skin = CResourceRegistry::Instance().Picture(m_layout.skinId);
    if (!skin.isNull())
        p.drawImage(QPoint(0, 0), skin, QRect(m_layout.viewX, m_layout.viewY, width(), height()));
    else
        p.fillRect(rect(), QColor(0x20, 0x22, 0x26));
}

void CViewBase::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Send(UWM_EXIT_APP, 0, ExitViewNumber());
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CViewBase::RemoteMonitorEnabled() const {
    return m_hub.store && m_hub.store->m_sysData.m_remoteMonitor.m_bEnabled == 1;
}
