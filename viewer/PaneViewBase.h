#pragma once
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "viewer/ViewerState.h"

class CSkinImageHandButton;
class CSkinMenu;

namespace kelview {

// What the split and the multi-camera views share: panes that each show one display slot in a
// picture cell with its record pair and snapshot button, a row of command buttons, the cycling pair
// with the countdown, and the popup menus. Every press is a message to the hub; the view reads the
// hub's state and never destroys itself. The derived views only place things. UI thread only.
class CPaneViewBase : public QWidget {
    Q_OBJECT
public:
    using Send = std::function<int64_t(uint32_t message, uint64_t wParam, int64_t lParam)>;
    using SlotMap = std::array<int, kSlots>;

    // Gives the panes the running slot from `first`, wrapping at 16 and at `count`; panes beyond
    // `count` are empty.
    void AssignCameras(int first, int count);
    // The connect pair and every pane's buttons from the hub's state.
    void RefreshButtons();
    // After a layout switch: cameras from the hub (none when disconnected), then the buttons.
    void RefreshCameras(int first, int count);
    // Seconds left of the cycle period, drawn at the countdown position.
    void DrawCycleCountdown(int period, int elapsed);

    int PaneCount() const { return static_cast<int>(m_panes.size()); }
    int PaneSlot(int pane) const { return m_panes[pane].slot; }
    int PaneCell(int pane) const { return m_panes[pane].cellId; }
    // The first pane showing `slot`; -1 for none.
    int PaneOfSlot(int slot) const;
    // Shows `picture` in the pane whose cell is `cellId`.
    void ShowPicture(int cellId, const QImage& picture);
    // Forgets every picture and stale mark (disconnected).
    void ClearPictures();
    // Marks the pane of `cellId` as showing no live picture since `since` (seconds since 1970),
    // drawn dimmed with that time; a negative `since` takes the mark away.
    void SetStale(int cellId, int64_t since);
    // The text of the pane's stale mark; empty when its picture is live.
    std::string StaleTextOf(int cellId) const;
    // Whether the pane of `cellId` holds a picture.
    bool HasPicture(int cellId) const;
    std::string CountdownText() const { return m_countdown; }
    CSkinMenu* CurrentMenu() const;

protected:
    struct PanePlace {
        int cellId, startId, stopId, snapId;
        QRect cell, record, snapshot;
    };
    struct BarButton {
        int id;
        QRect rect;
        int normal, pressed, hover, disabled;  // disabled 0: none
        const char* tip;
        uint32_t message;  // 0: handled by the view
        int64_t lParam;
    };

    // `useSlotMap`: a pane whose slot the map gives no camera counts as empty too.
    CPaneViewBase(Send send, ViewerState* state, const SlotMap* slotMap, bool useSlotMap, int layoutId,
                  QSize size, QWidget* parent);

    // Called once by the derived view, in this order.
    // `snapTip` is the snapshot buttons' tooltip, which the two views word differently.
    void AddPanes(const std::vector<PanePlace>& panes, const char* snapTip);
    void AddBar(const std::vector<BarButton>& buttons);
    // Ids of the cycling pair and of the two arrow buttons it disables; 0 when the layout has none.
    void SetCycleButtons(int startId, int stopId, int arrowA, int arrowB);
    // Ids of the connect pair (0: the layout shows none), and the lParam of the menu commands.
    void SetConnectButtons(int connectId, int disconnectId);
    void BuildMenus(int64_t menuLParam);
    void SetCountdownPos(QPoint pos) { m_countdownPos = pos; }
    // The background is the layout's skin seen from `origin` (the view's place in the window).
    void SetBackgroundOrigin(QPoint origin) { m_backgroundOrigin = origin; }
    // Settles the cycling pair from the hub's state without restarting the period.
    void ShowCycling(bool on);
    // The start (restarts the period) or stop (erases the countdown) cycling action.
    void SetCycling(bool on);
    CSkinImageHandButton* Button(int id) const;

    void paintEvent(QPaintEvent* event) override;

private:
    struct Pane {
        int cellId;
        QRect cell;
        CSkinImageHandButton* start;
        CSkinImageHandButton* stop;
        CSkinImageHandButton* snap;
        int slot = -1;
        QImage picture;
        int64_t staleSince = -1;
    };
    void OnBar(int id, uint32_t message, int64_t lParam);
    void OnMenuCommand(int id);
    void OpenMenu(int menuButtonId);
    bool PaneEmpty(const Pane& pane) const;

    Send m_send;
    ViewerState* m_state;
    const SlotMap* m_slotMap;
    bool m_useSlotMap;
    int m_layoutId;
    std::vector<Pane> m_panes;
    std::map<int, CSkinImageHandButton*> m_buttons;
    int m_cycleStart = 0, m_cycleStop = 0, m_arrowA = 0, m_arrowB = 0;
    int m_connect = 0, m_disconnect = 0;
    int64_t m_menuLParam = 0;
    CSkinMenu* m_disconnectedMenu = nullptr;
    CSkinMenu* m_connectedMenu = nullptr;
    QPoint m_countdownPos;
    QPoint m_backgroundOrigin;
    std::string m_countdown;
};

}  // namespace kelview
