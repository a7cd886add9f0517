#pragma once
#include <QRect>
#include <map>
#include <string>

#include "ui/views/ViewBase.h"

class CSkinButtonBase;
class CSkinHoverButton;
class CSkinImageButton;
class CSkinMenu;
class CViewToolTip;

// The single view of the "st", "longl" and "stmini" layouts: the camera of the hub's current slot in
// one large frame, and around it the buttons that act on it.
class CGUITabST : public CViewBase {
    Q_OBJECT
public:
    // Frame statics: which frame size shows the camera.
    enum FrameId { kFrameLong = 1009, kFrameMiddle = 1011, kFrameStandard = 1017 };

    CGUITabST(const HubLink& hub, const LayoutRow& layout, QWidget* parent);

    void AssignCameras(int, int) override {}
    void RefreshButtons() override;
    void SetRecordDelayPending(int slot, bool pending) override;
    void SetAlertDelayPending(int slot, bool pending) override;
    void SetMonitorDelayPending(int slot, bool pending) override;
    void SetSnapshotDelayPending(int slot, bool pending) override;
    void DrawDelayCountdown(int seconds, const std::string& action, int slot) override;
    void DrawCycleCountdown(int period, int elapsed) override;
    std::vector<int> PaneSlots() const override;
    QSize PictureSize(int slot) const override;

    int CurrentFrame() const { return m_nCurrentFrame; }
    const std::string& CycleCountdown() const { return m_cycleText; }
    CSkinMenu* SystemMenu() const { return m_systemMenu; }

protected:
    void paintEvent(QPaintEvent* event) override;
    int ExitViewNumber() const override;

private:
    bool IsMini() const { return m_layout.skinId == 1041; }
    bool IsLong() const { return m_layout.skinId == 992; }
    void CreateButtons();
    void BuildSystemMenu();
    void PlaceFrames();
    void OnButton(int id);
    void OnMenuCommand(int id);
    void OnSnapshot();
    void OnStartCycling();
    void OnStopCycling();
    void SelectFrame(int frameId);
    void ShowCameraTab();
    void SetPending(int countdownId, std::initializer_list<int> hidden, bool pending);
    int Slot() const { return m_hub.state ? m_hub.state->currentSlot : -1; }
    QPoint CycleCountdownPoint() const;
    QFont CycleCountdownFont() const;
    // Where the tour countdown's `text` is drawn.
    QRect CycleCountdownRect(const std::string& text) const;
    CSkinHoverButton* Hover(int id) const;
    CSkinImageButton* Image(int id) const;

    std::map<int, CSkinButtonBase*> m_buttons;
    std::map<int, QRect> m_frames;
    int m_nCurrentFrame = kFrameMiddle;
    std::string m_lastAction;  // "capstop" after a record stop
    std::string m_tabKey = "captab";
    std::string m_cycleText;
    CSkinMenu* m_systemMenu = nullptr;
    CViewToolTip* m_toolTip = nullptr;
};
