#pragma once
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/layout/LayoutTable.h"
#include "ui/hub/HubState.h"

class CSysDataStore;

// What a view knows of the hub: how to send it a command, its per-slot state, the settings.
struct HubLink {
    // Sends a private message to the hub and returns its result (UI thread).
    std::function<int64_t(uint32_t message, uint64_t wParam, int64_t lParam)> send;
    HubSlotState* state = nullptr;
    CSysDataStore* store = nullptr;
    std::function<void(const std::string&)> addLog;
    std::function<int()> countAvailableCameras;
};

// A view: the child window of the main window that shows the cameras of a layout in panes and
// turns every press into a command for the hub. Views hold no camera logic and never destroy
// themselves: the hub owns their lifetime. UI thread only.
class CViewBase : public QWidget {
    Q_OBJECT
public:
    CViewBase(const HubLink& hub, const LayoutRow& layout, QWidget* parent);

    // Fills the panes' slots from `first` for `count` cameras (the single view shows the hub's
    // current slot and needs none).
    virtual void AssignCameras(int first, int count) = 0;
    // Sets every button from the hub's state.
    virtual void RefreshButtons() = 0;
    virtual void SetRecordDelayPending(int slot, bool pending) = 0;
    virtual void SetAlertDelayPending(int slot, bool pending) = 0;
    virtual void SetMonitorDelayPending(int slot, bool pending) = 0;
    virtual void SetSnapshotDelayPending(int slot, bool pending) = 0;
    // Shows `seconds` left of a delayed start of `action` ("record", "alert", "monitor", "snap").
    virtual void DrawDelayCountdown(int seconds, const std::string& action, int slot) = 0;
    // Shows the seconds left of the tour period.
    virtual void DrawCycleCountdown(int period, int elapsed) = 0;

    // Display slots that panes show now, pane order (-1 for an empty pane).
    virtual std::vector<int> PaneSlots() const = 0;
    // The size a slot's picture is painted at; empty when no pane shows it.
    virtual QSize PictureSize(int slot) const = 0;
    // The newest picture of each shown slot; panes paint them. `fitted` may hold a slot's picture
    // fitted to its panes already (CPanePicture::Fit), prepared off the UI thread.
    void ShowPictures(const std::map<int, QImage>& pictures, const std::map<int, QImage>& fitted = {});
    // The newest picture of `slot`, null before the first.
    QImage PictureOfSlot(int slot) const;

    const LayoutRow& Layout() const { return m_layout; }
    int BackgroundId() const { return m_layout.skinId; }

    // The text drawn by a countdown, as the user sees it (tests read it).
    static std::string CycleCountdownText(int period, int elapsed);
    static std::string DelayCountdownText(int seconds);

protected:
    int64_t Send(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0) const;
    // Whether the web server may publish: read from the settings each time, so a change made in
    // the remote-monitoring dialog shows at the next refresh.
    bool RemoteMonitorEnabled() const;
    // Draws the layout's background, offset so it continues the main window's skin.
    void paintEvent(QPaintEvent* event) override;
    // Enter and Escape end the program through the hub, like the exit button.
    void keyPressEvent(QKeyEvent* event) override;
    virtual int ExitViewNumber() const { return 0; }
    // Repaints what shows `slot` after its picture changed (`fitted`: the picture fitted to its
    // panes, or null); by default the whole view.
    virtual void PictureChanged(int slot, const QImage& fitted);

    HubLink m_hub;
    LayoutRow m_layout;
    std::map<int, QImage> m_pictures;
};
