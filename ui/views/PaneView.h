#pragma once
#include <QRect>
#include <vector>

#include "ui/views/ViewBase.h"

// What the split and multi views share: panes that each show one display slot, filled from the
// hub's current slot, and the tour countdown.
class CPaneView : public CViewBase {
    Q_OBJECT
public:
    CPaneView(const HubLink& hub, const LayoutRow& layout, QWidget* parent, int paneCount);

    void AssignCameras(int first, int count) override;
    void RefreshButtons() override {}
    void SetRecordDelayPending(int, bool) override {}
    void SetAlertDelayPending(int, bool) override {}
    void SetMonitorDelayPending(int, bool) override {}
    void SetSnapshotDelayPending(int, bool) override {}
    void DrawDelayCountdown(int, const std::string&, int) override {}
    void DrawCycleCountdown(int period, int elapsed) override;
    std::vector<int> PaneSlots() const override { return m_paneSlots; }

    int PaneCount() const { return static_cast<int>(m_paneSlots.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Where pane k lies in the view.
    virtual QRect PaneRect(int pane) const = 0;
    // How many panes AssignCameras fills (the split view's fourth pane only in the 4-pane layouts).
    virtual int FilledPanes() const { return PaneCount(); }

    std::vector<int> m_paneSlots;
    std::string m_cycleText;
};
