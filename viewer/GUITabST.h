#pragma once
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "viewer/ViewerState.h"

class CSkinHoverHandButton;
class CSkinMenu;
class CSkinImageHandButton;

namespace kelview {

// The view of the viewer's one-camera layouts ("st", "longl"): the hub's current camera in one of
// three picture cells, and the viewer's commands on skinned buttons. Every press is a message to
// the hub; the view reads the hub's state and never destroys itself. UI thread only.
class CGUITabST : public QWidget {
    Q_OBJECT
public:
    using Send = std::function<int64_t(uint32_t message, uint64_t wParam, int64_t lParam)>;
    static constexpr int kCellLong = 1009, kCellMiddle = 1011, kCellStandard = 1012;

    // `layoutId` 702 ("st") or 992 ("longl") picks the places of the cells and buttons.
    CGUITabST(Send send, ViewerState* state, int layoutId, int width, int height, QWidget* parent);

    // The connect pair and the record pair from the hub's state.
    void RefreshButtons();
    // Seconds left of the cycle period, drawn at (18, 26).
    void DrawCycleCountdown(int period, int elapsed);
    // The cell the next picture goes into.
    int CurrentCell() const { return m_cell; }
    // Shows `picture` in cell `cell` (the cell current when the fetch started), painted at once.
    void ShowPicture(int cell, const QImage& picture);
    // Forgets the picture and its stale mark (disconnected).
    void ClearPicture();
    // Marks the picture as not live since `since` (seconds since 1970), drawn dimmed with that
    // time; a negative `since` takes the mark away.
    void SetStale(int64_t since);
    // The text of the stale mark; empty while the picture is live.
    std::string StaleText() const;
    std::string CountdownText() const { return m_countdown; }
    // The popup menu the menu button opens now (connected or not).
    CSkinMenu* CurrentMenu() const;
    // The cell holding the latest picture; 0 for none.
    int PictureCell() const { return m_picture.isNull() ? 0 : m_pictureCell; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnCommand(int id);
    void OnMenuCommand(int id);
    void OpenMenu();
    void SelectFrame(int cell);
    void SetCycling(bool on);
    QRect CellRect(int cell) const;

    Send m_send;
    ViewerState* m_state;
    int m_layoutId;
    int m_cell = kCellMiddle;
    std::map<int, CSkinHoverHandButton*> m_hover;
    std::map<int, CSkinImageHandButton*> m_image;
    CSkinMenu* m_disconnectedMenu;
    CSkinMenu* m_connectedMenu;
    QImage m_picture;
    int m_pictureCell = 0;
    int64_t m_staleSince = -1;
    std::string m_countdown;
};

}  // namespace kelview
