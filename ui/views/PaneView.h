#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/views/ViewBase.h"

class CPanePicture;
class CSkinImageButton;
class CSkinMenu;
class CViewToolTip;

// What the split and multi views share. Each pane shows one display slot and carries four service
// places: record, alert services and remote monitoring (a Start and a Stop button sharing the place,
// one of them visible) and snapshot. Around the panes stand the frame buttons: exit, help, minimise,
// view mode, system menu, the camera arrows and the tour. The two views only describe their layout
// (a ViewPlan); the behaviour lives here. Views never act on the engine: every press is one command
// to the hub, and the hub's state decides what the buttons show. UI thread only.
class CPaneView : public CViewBase {
    Q_OBJECT
public:
    enum PaneButton {
        kRecordStart,
        kRecordStop,
        kAlertStart,
        kAlertStop,
        kMonitorStart,
        kMonitorStop,
        kSnapshot,
        kPaneButtonCount
    };

    void AssignCameras(int first, int count) override;
    void RefreshButtons() override;
    void SetRecordDelayPending(int slot, bool pending) override;
    void SetAlertDelayPending(int slot, bool pending) override;
    void SetMonitorDelayPending(int slot, bool pending) override;
    void SetSnapshotDelayPending(int slot, bool pending) override;
    void DrawDelayCountdown(int seconds, const std::string& action, int slot) override;
    void DrawCycleCountdown(int period, int elapsed) override;
    // The slots of the panes in use, pane order (-1 for an empty pane).
    std::vector<int> PaneSlots() const override;
    QSize PictureSize(int slot) const override;

    int PanesInUse() const { return m_panesInUse; }
    int PaneButtonId(int pane, PaneButton button) const;
    // Where pane `pane` lies in the view; empty for a pane the layout does not use.
    QRect PaneRect(int pane) const;
    // The text a countdown left at `point` (view coordinates), "" when none.
    std::string TextAt(QPoint point) const;
    CSkinMenu* SystemMenu() const { return m_systemMenu; }
    CSkinMenu* ViewTypeMenu() const { return m_viewTypeMenu; }

    // A delayed start's seconds: "%d" from 10 on, "0%d" below, so always two digits.
    static std::string DelayDigits(int seconds);

protected:
    struct PanePlan {
        int paneId = 0;  // the static the camera's frames paint into
        int buttonIds[kPaneButtonCount] = {};
        QRect rect;           // empty: the layout does not use the pane
        QPoint buttonOrigin;  // corner of the record place
        QPoint buttonStep;    // from one service place to the next
        QSize buttonSize;
        QPoint countdown[4];  // where the seconds of a delayed record, alert, monitor and snapshot go
    };
    struct FrameButtonPlan {
        int id;
        QRect rect;       // empty: hidden in this layout
        int pictures[4];  // normal, pressed, hover, disabled (0: none)
    };
    struct FrameCommand {
        uint32_t message;
        int64_t lParam;
    };
    // How a view sets its tour buttons when it opens.
    enum class TourAtStart {
        Restart,  // a running tour starts its period anew, a stopped one blanks its countdown
        Keep,     // the buttons follow the hub's flag, the period goes on
        Off,      // no tour in this layout: the hub's flag is cleared
    };
    struct ViewPlan {
        int templateId = 0;
        std::vector<PanePlan> panes;  // every pane of the template, pane order
        int panesInUse = 0;
        bool pendingHidesStop = false;  // a pending start hides the Stop button of its place too
        std::vector<FrameButtonPlan> frameButtons;
        std::map<int, FrameCommand> frameCommands;  // by control id
        std::vector<std::pair<int, const char*>> toolTips;
        int systemMenuId = 0;
        int tourStartId = 0, tourStopId = 0;
        int arrowIds[2] = {};
        QPoint cycleCountdown;
        TourAtStart tourAtStart = TourAtStart::Keep;
    };

    CPaneView(const HubLink& hub, const LayoutRow& layout, QWidget* parent);
    // Makes the controls of `plan` and brings the view up to date with the hub; the views call it at
    // the end of their constructor.
    void Build(ViewPlan plan);
    int ExitViewNumber() const override { return m_layout.viewNumber; }
    void PictureChanged(int slot, const QImage& fitted) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void CreateFrameButtons();
    void CreatePanes();
    void CreateToolTips();
    void CreateMenus();
    void SetTourAtStart();
    void OnButton(int id);
    void OnPaneButton(int pane, PaneButton button);
    void OnMenuCommand(int id);
    void OnSystemMenu();
    void OnStartCycling();
    void OnStopCycling();
    void ShowTourButtons(bool cycling);
    void SetPending(int place, int slot, bool pending);
    int FirstPaneShowing(int slot) const;
    bool IsEmptyPane(int pane) const;
    void ForgetStaleCountdowns();
    QRect TextRect(QPoint at, const std::string& text) const;
    CSkinImageButton* Button(int id) const;
    CSkinImageButton* PaneButtonOf(int pane, PaneButton button) const;
    void ShowButton(int pane, PaneButton button, bool visible) const;
    void EnableButton(CSkinImageButton* button, bool enabled) const;

    ViewPlan m_plan;
    int m_panesInUse = 0;
    std::vector<int> m_paneSlots;
    std::vector<CPanePicture*> m_panePictures;                 // pane order, every pane of the template
    std::map<int, CSkinImageButton*> m_buttons;                // every skinned button by control id
    std::map<int, std::pair<int, PaneButton>> m_paneButtonOf;  // control id -> pane, button
    std::map<std::pair<int, int>, std::string> m_delayTexts;   // (pane, service) -> seconds shown
    std::string m_cycleText;
    CSkinMenu* m_systemMenu = nullptr;
    CSkinMenu* m_viewTypeMenu = nullptr;
    CViewToolTip* m_toolTip = nullptr;
};
