/*
 * Carries the viewer's window from start-up to exit. What the views, the tray, the timer and the
 * dialogs ask for goes through the message queue to Dispatch, which picks one handler. The layout
 * chosen by a view number decides the window's size, mask, skin and the kind of view built inside
 * it; changing it pauses the fetching, retires the old view and reconnects with the camera list
 * already held. Every way out ends in ExitSequence, which runs once, saves the settings and quits
 * the loop that Run waits in.
 */
#include "viewer/MainDlg.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <cstdio>
#include <filesystem>

#include "core/AppPath.h"
#include "core/ShapeTable.h"
#include "dialogkit/FileManDlg.h"
#include "dialogkit/ShellOpen.h"
#include "platform/app/FixedWindowSize.h"
#include "platform/app/MessageBox.h"
#include "platform/app/MessageQueue.h"
#include "platform/media/AviRepair.h"
#include "ui/toolkit/JpegPicture.h"
#include "ui/toolkit/ResourceRegistry.h"
#include "ui/toolkit/ShapeRegion.h"
#include "ui/toolkit/TrayIcon.h"
#include "ui/views/ViewPlacement.h"
#include "viewer/GUITab34VH.h"
#include "viewer/GUITabMult.h"
#include "viewer/GUITabST.h"
#include "viewer/OldFiles.h"
#include "viewer/SelectViewDlg.h"
#include "viewer/SetDlgGen.h"
#include "viewer/ViewerSkins.h"
#include "viewer/ViewerTitle.h"

namespace kelview {
namespace {
constexpr const char* kBoxTitle = "Quarvel Lookwright Remote Client Message";
constexpr const char* kWindowTitle = kViewerTitle;
constexpr int kFileManagerSkin = 999;
constexpr const char* kHelpFile = "kelview.htm";
}  // namespace

CMainDlg::CMainDlg() {
    UseViewerSkins();
    // -1 marks a slot without a camera; SlotCamera gives the same answer for a slot out of range.
    m_anSlotCamera.fill(-1);
    m_anCellActive.fill(1);
    for (int s = 0; s < kSlots; ++s)
        m_recorders[s] =
            std::make_unique<SlotRecorder>(m_aWriters[s], "record: cam " + std::to_string(s + 1));
    // 0 loads and 1, used on exit, saves. The load has to come before the layout is picked at the
    // end of the constructor, which reads the stored view number.
    m_Store.SaveOrLoad(0);
    m_queue = new MessageQueue([this](uint32_t m, uint64_t w, int64_t l) { return Dispatch(m, w, l); }, this);
    m_fetchTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_fetchTimer, &QTimer::timeout, this, [this] { PostMessage(UWM_FETCH_TICK); });
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    SetLayoutFromViewNumber(m_Store.m_sysData.m_nViewNumber);
}

// Repeats the stops of ExitSequence because a failed start-up never gets there. Each writer is
// used on its slot's recording thread, so the recorders stop before the writers are released.
CMainDlg::~CMainDlg() {
    m_fetchTimer.stop();
    StopListRequest();
    StopFetches();
    for (auto& recorder : m_recorders) recorder->Stop();
    for (auto& writer : m_aWriters) writer.Release();
}

int64_t CMainDlg::SendMessage(uint32_t message, uint64_t wParam, int64_t lParam) {
    return m_queue->SendMessage(message, wParam, lParam);
}

void CMainDlg::PostMessage(uint32_t message, uint64_t wParam, int64_t lParam) {
    m_queue->PostMessage(message, wParam, lParam);
}

// Only UWM_SET_VIEW_MODE reads wParam, as its silent flag. In lParam travel the view number, the
// slot or the tray's mouse message, depending on the command. An unknown message gives 0.
int64_t CMainDlg::Dispatch(uint32_t message, uint64_t wParam, int64_t lParam) {
    switch (message) {
        case UWM_SET_VIEW_MODE:
            return OnSetViewMode(wParam, lParam);
        case UWM_EXIT_APP:
            return OnExitApp(lParam);
        case UWM_MINIMIZE:
            return OnMinimize();
        case UWM_TRAY_NOTIFY:
            return OnTrayNotify(lParam);
        case UWM_SHOW_HELP:
            ShellOpen(GetAppPath(0) + kHelpFile, false, [] {
                MessageBox(kBoxTitle, "Failed to open the help file " + GetAppPath(0) + kHelpFile + ".",
                           MsgIcon::Warning);
            });
            return 0;
        case UWM_START_RECORD:
            return OnStartRecord(lParam);
        case UWM_STOP_RECORD:
            return OnStopRecord(lParam);
        case UWM_SNAPSHOT:
            return OnSnapshot(lParam);
        case UWM_NEXT_CAMERA:
            return OnNextCamera();
        case UWM_PREV_CAMERA:
            return OnPrevCamera();
        case UWM_FETCH_TICK:
            return OnFetchTick();
        case UWM_CONNECT:
            return OnConnect();
        case UWM_DISCONNECT:
            return OnDisconnect();
        case UWM_VIEWER_SETTINGS:
            return OnGeneralSetting();
        case UWM_VIEWER_FILE_MANAGER:
            return OnFileManager();
        case UWM_VIEWER_SELECT_VIEW:
            return OnSelectView();
        default:
            return 0;
    }
}

// View numbers run from 1 to 14; others, such as 0 or 20, become 1. Only the layout pointer and
// the skin number change here, so the caller must still load the shape and rebuild the view and
// the mask.
void CMainDlg::SetLayoutFromViewNumber(int viewNumber) {
    const int n = viewNumber >= 2 && viewNumber <= 14 ? viewNumber : 1;
    m_layout = &ViewerLayoutFor(n);
    m_nSkinId = m_layout->layoutId;
}

// The table is read into a local and moved over only on success. A failed load therefore leaves
// the previous layout's shape in place, which OnSetViewMode counts on when it goes back to that
// layout.
bool CMainDlg::LoadLayoutShape() {
    const std::string path = GetAppPath(0) + m_layout->shapeFile;
    std::vector<uint16_t> values;
    if (std::filesystem::is_regular_file(path) && ReadShapeValues(path, values)) {
        m_awShape = std::move(values);
        return true;
    }
    m_strError = "Cannot find the system file:" + path + ".Please check it or run the setup program again.";
    return false;
}

void CMainDlg::ApplySkinRegion() {
    m_nSkinId = m_layout->layoutId;
    // The 1024-wide layouts keep the whole window.
    if (m_nSkinId == 839)
        clearMask();
    else
        setMask(ShapeRegion(m_awShape, m_layout->width, m_layout->height));
}

int CMainDlg::Run() {
    // Only the exit sequence ends the run: not the window hidden in the tray, nor the closing of the
    // last dialog left on screen.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    if (!OnInitDialog()) return 1;
    QEventLoop loop;
    m_pRunLoop = &loop;
    loop.exec();
    // The loop is a local, so the pointer is cleared before it goes; ExitSequence skips the quit
    // when there is no loop, as after Start().
    m_pRunLoop = nullptr;
    return 0;
}

bool CMainDlg::OnInitDialog() {
    if (!LoadLayoutShape()) {
        MessageBox(kBoxTitle, m_strError);
        return false;
    }
    CGeneralData& g = m_Store.m_sysData.m_General;
    MakeFolder(g.m_strVideoFolder);
    MakeFolder(g.m_strSnapshotFolder);
    // Overwrites whatever folder the settings held: the log always lives under the program folder,
    // and the exit saves this path.
    g.m_strLogFolder = GetAppPath(0) + "log";
    MakeFolder(g.m_strLogFolder);
    // Comes before the repair below, so a recording that is deleted for its age or for space is
    // not repaired first.
    DeleteFilesAtStart(g, GetAppPath(0) + "log");
    // A kill or a power cut leaves the recordings without an index; another viewer's own are locked.
    for (const AviRepair& repair : RepairAviFolder(g.m_strVideoFolder))
        std::fprintf(stderr, "kelview: %s\n", AviRepairLine(repair).c_str());

    CreateViewWindow();
    PlaceWindow();
    ApplySkinRegion();
    setWindowTitle(kWindowTitle);
    // Every window of the program, its dialogs included, carries the program's icon.
    QGuiApplication::setWindowIcon(CResourceRegistry::Instance().Icon(kTrayIconId));
    setWindowIcon(QGuiApplication::windowIcon());
    if (g.m_bMinimizeToTray == 1) ShowTrayIcon();
    // With the silent flag a small screen leads to a smaller layout instead of a refusal, so -1
    // here means the shape could not be loaded. m_started is still false, which leaves the error
    // to this caller and shows it once. The window first appears inside this call.
    if (OnSetViewMode(1, m_Store.m_sysData.m_nViewNumber) == -1) {
        MessageBox(kBoxTitle, m_strError);
        return false;
    }
    m_started = true;
    return true;
}

void CMainDlg::PlaceWindow() {
    SetFixedWindowSize(*this, QSize(m_layout->width, m_layout->height));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->availableGeometry();
        // Centres on the area the desktop leaves free. For an 800x600 layout on a free area of
        // 1920x1040 at 0,0 the centre is (959,519) and the window goes to (559,219).
        move(desk.center() - QPoint(m_layout->width / 2, m_layout->height / 2));
    }
}

void CMainDlg::CreateViewWindow() {
    // Clears all three view pointers first, so that exactly one is set afterwards; PaneView and
    // RefreshView tell the kind of layout by which one that is.
    DestroyViewWindow();
    auto send = [this](uint32_t m, uint64_t w, int64_t l) { return SendFromView(m, w, l); };
    const QSize size = m_layout->viewRect.size();
    QWidget* view = nullptr;
    switch (m_layout->kind) {
        case ViewerViewKind::Single:
            view = m_pSingleView =
                new CGUITabST(send, &m_state, m_layout->layoutId, size.width(), size.height(), this);
            break;
        case ViewerViewKind::Split:
            m_state.connected = m_bTimerRunning;
            view = m_pSplitView =
                new CGUITab34VH(send, &m_state, &m_anSlotCamera, m_layout->layoutId, size, this);
            break;
        case ViewerViewKind::Multi:
            m_state.connected = m_bTimerRunning;
            view = m_pMultiView = new CGUITabMult(send, &m_state, &m_anSlotCamera, m_layout->layoutId, size,
                                                  m_layout->cameras, this);
            break;
    }
    view->setGeometry(HoldingControls(m_layout->viewRect, view, QSize(m_layout->width, m_layout->height)));
    view->show();
    AssignViewCameras();
}

CPaneViewBase* CMainDlg::PaneView() const {
    if (m_pSplitView) return m_pSplitView;
    return m_pMultiView;
}

void CMainDlg::AssignViewCameras() {
    if (CPaneViewBase* view = PaneView()) view->AssignCameras(m_state.currentCamera, GetCameraCount());
}

void CMainDlg::DestroyViewWindow() {
    // The view that asked for the switch (or the chooser it opened) may still be on the stack: it is
    // hidden now and freed once no view is inside a call to the hub.
    for (QWidget* view : std::initializer_list<QWidget*>{m_pSingleView, m_pSplitView, m_pMultiView}) {
        if (!view) continue;
        view->hide();
        m_retiredViews.push_back(view);
    }
    // Cleared at once, although the widgets live on for a while, so that nothing below reaches a
    // retired view.
    m_pSingleView = nullptr;
    m_pSplitView = nullptr;
    m_pMultiView = nullptr;
    FreeRetiredViewsLater();
}

// Keeps a view alive while its own call runs. A button that changes the layout raises the count to
// 1, OnSetViewMode retires that view, and FreeRetiredViewsLater does nothing yet; back here the
// count falls to 0 and the deletion is scheduled.
int64_t CMainDlg::SendFromView(uint32_t message, uint64_t wParam, int64_t lParam) {
    ++m_viewCalls;
    const int64_t result = SendMessage(message, wParam, lParam);
    if (--m_viewCalls == 0) FreeRetiredViewsLater();
    return result;
}

void CMainDlg::FreeRetiredViewsLater() {
    if (m_viewCalls > 0 || m_retiredViews.empty()) return;
    // From the event loop, once the view's own handler has returned.
    QTimer::singleShot(0, this, [this] {
        // Asked again because a view may have entered a new call since the timer was set, one that
        // runs a modal loop for instance. The views then stay listed, and the outermost
        // SendFromView schedules another try when it returns.
        if (m_viewCalls > 0) return;
        for (QWidget* view : m_retiredViews) delete view;
        m_retiredViews.clear();
    });
}

int64_t CMainDlg::OnSetViewMode(uint64_t silent, int64_t viewNumber) {
    // Read before anything else: CreateViewWindow can overwrite the flag with the timer's state.
    // Since the fetching stops here, every way out below, refusals included, has to call
    // Connect(true) again.
    const bool wasConnected = m_state.connected;
    if (wasConnected) StopFetchTimer();
    int n = viewNumber >= 1 && viewNumber <= 14 ? static_cast<int>(viewNumber) : 1;
    if (ViewerLayoutFor(n).needsLargeScreen && !ScreenTakesLargeLayouts()) {
        if (silent != 1) {
            MessageBox("Quarvel Webcam Message",
                       "The resolution of the screen should be 1024*768 or better.");
            if (wasConnected) Connect(true);
            return -1;
        }
        // Each number takes at most one of these steps: 14 becomes 1; 9, 10 and 11 become 6, 7 and
        // 8; 13 becomes 12.
        n = n == 14 ? 1 : n;  // the 1024 layouts fall back to their 800 variants
        if (n == 9 || n == 10 || n == 11) n -= 3;
        if (n == 13) n = 12;
    }
    // A layout whose shape file is missing is refused; the current one stays.
    const ViewerLayout* previous = m_layout;
    SetLayoutFromViewNumber(n);
    if (!LoadLayoutShape()) {
        // Only the layout and skin need restoring: the shape table was not touched, and the old
        // view is still in the window because CreateViewWindow has not run yet.
        m_layout = previous;
        m_nSkinId = m_layout->layoutId;
        if (m_started) MessageBox(kBoxTitle, m_strError);
        if (wasConnected) Connect(true);
        return -1;
    }
    // The view changes inside the running window: hiding the window would end its modal loop.
    CreateViewWindow();
    PlaceWindow();
    ApplySkinRegion();
    if (!isVisible()) show();
    if (wasConnected) Connect(true);
    // CreateViewWindow has assigned the cameras once already; this repeats it with the current
    // camera and count as they stand after the reconnect.
    AssignViewCameras();
    if (CPaneViewBase* view = PaneView()) view->RefreshCameras(m_state.currentCamera, GetCameraCount());
    RefreshView();
    update();
    return 0;
}

void CMainDlg::RefreshView() {
    if (m_pSingleView) m_pSingleView->RefreshButtons();
    if (CPaneViewBase* view = PaneView()) view->RefreshButtons();
}

// Asks only while at least one slot is recording, and any answer other than Yes declines.
bool CMainDlg::ConfirmExit() {
    bool recording = false;
    for (int r : m_state.recording) recording = recording || r == 1;
    if (!recording) return true;
    return MessageBox("Quarvel Webcam Message",
                      std::string("If you exits,") + "the video record job" +
                          " will be stopped,do you want to exit?",
                      MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
}

int64_t CMainDlg::OnExitApp(int64_t viewNumber) {
    if (m_exiting) return 0;
    if (!ConfirmExit()) {
        // ExitApp passes the current layout's number, so a declined close rebuilds the same view.
        // A caller that passes another number gets that layout instead.
        OnSetViewMode(0, viewNumber);
        return -1;
    }
    ExitSequence(viewNumber);
    return 0;
}

void CMainDlg::ExitSequence(int64_t viewNumber) {
    if (m_exiting) return;  // a signal may have ended the run while the question stood
    // Set before the steps below, because they can run nested event handling: a second exit
    // request then returns at once, and closeEvent lets a close through instead of starting over.
    m_exiting = true;
    if (m_openDialog) m_openDialog->reject();
    // Off the screen first: a window left up would stand unpainted while the fetches end.
    if (m_pTray) m_pTray->hide();
    hide();
    StopAllRecordings();
    StopListRequest();
    StopFetchTimer();
    m_state.connected = false;
    StopFetches();
    // Has to be stored before the save that follows. A failed save is reported, but the exit goes
    // on.
    m_Store.m_sysData.m_nViewNumber = static_cast<int32_t>(viewNumber);
    if (!m_Store.SaveOrLoad(1))
        MessageBox(kBoxTitle, "Failed to save the settings file:" + m_Store.m_strFilePath);
    DestroyViewWindow();
    m_queue->Close();
    if (m_pRunLoop) m_pRunLoop->quit();
}

bool CMainDlg::TrayIconShown() const {
    return m_pTray && m_pTray->isVisible();
}

// The icon is made on first use and kept. False means that none could be made or that it is still
// not visible after show(); OnMinimize then falls back to minimising.
bool CMainDlg::ShowTrayIcon() {
    if (!m_pTray)
        m_pTray = MakeTrayIcon(this, kViewerTitle,
                               [this](int64_t mouse) { SendMessage(UWM_TRAY_NOTIFY, 0, mouse); });
    if (!m_pTray) return false;
    m_pTray->show();
    return m_pTray->isVisible();
}

int64_t CMainDlg::OnMinimize() {
    // Hidden only while a tray icon shows the way back; otherwise the window is only minimised.
    if (m_Store.m_sysData.m_General.m_bMinimizeToTray == 1 && ShowTrayIcon())
        hide();
    else
        showMinimized();
    return 0;
}

int64_t CMainDlg::OnTrayNotify(int64_t mouseMessage) {
    if (!TrayPressRestores(mouseMessage)) return 0;
    // Undoes both states OnMinimize can leave, hidden and minimised.
    showNormal();
    raise();
    activateWindow();
    return 0;
}

int64_t CMainDlg::OnGeneralSetting() {
    // The fetching goes on; a new server counts from the next Connect, a new rate from the next start.
    CSetDlgGen dialog(m_Store);
    RunDialog(dialog);
    return 0;
}

int64_t CMainDlg::OnFileManager() {
    const CGeneralData& g = m_Store.m_sysData.m_General;
    CFileManDlg dialog(g.m_strVideoFolder, g.m_strSnapshotFolder, kFileManagerSkin);
    RunDialog(dialog);
    return 0;
}

int64_t CMainDlg::OnSelectView() {
    // The chooser sends straight to the hub without raising m_viewCalls. If a view opened it, that
    // view's own SendFromView is counted until the chooser closes, so a layout picked here does
    // not free the view still on the stack.
    CSelectViewDlg dialog([this](uint32_t m, uint64_t w, int64_t l) { return SendMessage(m, w, l); });
    RunDialog(dialog);
    return 0;
}

// The pointer lets ExitSequence reject the open dialog from outside. It is cleared after exec()
// because the dialog is a local of the handler, and as there is just one pointer, calls must not
// nest.
void CMainDlg::RunDialog(QDialog& dialog) {
    m_openDialog = &dialog;
    dialog.exec();
    m_openDialog = nullptr;
}

void CMainDlg::ExitApp() {
    SendMessage(UWM_EXIT_APP, 0, m_layout->viewNumber);
}

void CMainDlg::ExitOnSignal() {
    for (const std::string& line : CloseMessageBoxesForExit())
        std::fprintf(stderr, "kelview: %s\n", line.c_str());
    // Goes straight to ExitSequence, past ConfirmExit. The view number is read when the queued
    // call runs, so a layout change completed in between is the one remembered.
    QMetaObject::invokeMethod(
        this, [this] { ExitSequence(m_layout->viewNumber); }, Qt::QueuedConnection);
}

// The skin is looked up by number on each paint, so a new layout needs no more than an update().
// If it cannot be loaded, nothing is drawn.
void CMainDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    CJpegPicture skin;
    if (skin.LoadFromResource(m_nSkinId)) painter.drawImage(QPoint(0, 0), skin.Image());
}

void CMainDlg::closeEvent(QCloseEvent* event) {
    // Closing the window runs the exit sequence; a declined exit keeps it open.
    if (!m_exiting) {
        // Refused even when the exit goes ahead: by the time ExitApp returns, ExitSequence has
        // already hidden the window and quit the loop.
        event->ignore();
        ExitApp();
        return;
    }
    QDialog::closeEvent(event);
}

// The frameless window is dragged by any point that no control covers.
void CMainDlg::mousePressEvent(QMouseEvent* event) {
    // Keeps the distance from the window's corner to the pointer. A press at (500,300) on a window
    // at (400,250) stores (100,50), and a move to (510,300) then puts the window at (410,250).
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void CMainDlg::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

void CMainDlg::keyPressEvent(QKeyEvent* event) {
    // Left to QDialog, Escape would reject the dialog and hide the window without stopping the
    // recordings or saving the settings.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        ExitApp();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kelview
