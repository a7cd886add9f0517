// Layouts: choosing one, the window outline from its shape file, the background, the view.
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWindow>
#include <thread>

#include "core/AppPath.h"
#include "hub/MainDlg.h"
#include "platform/app/FixedWindowSize.h"
#include "platform/app/MessageBox.h"
#include "ui/toolkit/ResourceRegistry.h"
#include "ui/toolkit/ShapeRegion.h"
#include "ui/views/ViewBase.h"
#include "ui/views/ViewFactory.h"
#include "ui/views/ViewPlacement.h"

namespace {

std::string ShapeFilePath(int skinId) {
    return ProgramFolderNoSlash() + "/" + ShapeFileForSkin(skinId);
}
}  // namespace

void CMainDlg::TakeLayout(const LayoutRow& row) {
    m_layoutKey = row.key;
    m_nLayoutSkin = row.skinId;
    m_nWindowWidth = row.windowWidth;
    m_nWindowHeight = row.windowHeight;
}

void CMainDlg::LoadSavedLayout() {
    const LayoutRow& row = LayoutForViewNumber(m_store.m_sysData.m_nViewMode);
    TakeLayout(row);
    m_prevLayoutKey = row.key;
    m_nPaintedSkin = row.skinId;
}

void CMainDlg::SelectLayoutAtStart(int viewNumber) {
    if (viewNumber < 1 || viewNumber > kLayoutCount) return;
    const LayoutRow& row = LayoutForViewNumber(viewNumber);
    if (row.needsLargeScreen && row.viewClass == ViewClass::Multi && !ScreenTakesLargeLayouts())
        TakeLayout(LayoutForViewNumber(row.fallbackViewNumber));
    else
        TakeLayout(row);
}

int CMainDlg::LoadLayoutShape() {
    ShapeTable table;
    std::string path = ShapeFilePath(m_nLayoutSkin);
    std::string error;
    if (!table.ParseFile(path, &error)) {
        m_strLastMessage =
            "Cannot find the system file:" + path + ".Please check it or run the setup program again.";
        AddLog("The layout's shape file " + path + " cannot be used: " + error);
        return 0;
    }
    m_shapeTable = std::move(table);
    return 1;
}

void CMainDlg::BuildSkinRegion(int skinId) {
    m_nPaintedSkin = skinId;
    const int w = width(), h = height();
    setMask(skinId == kSkinMulti1024 ? QRegion(0, 0, w, h) : ShapeRegion(m_shapeTable.Values(), w, h));
}

void CMainDlg::CreateViewWindow() {
    DestroyViewWindow();
    HubLink link;
    link.send = [this](uint32_t m, uint64_t w, int64_t l) { return SendMessage(m, w, l); };
    link.state = &m_state;
    link.store = &m_store;
    link.addLog = [this](const std::string& text) { AddLog(text); };
    link.countAvailableCameras = [this] { return CountAvailableCameras(); };
    const LayoutRow& row = LayoutForKey(m_layoutKey);
    m_nLayoutSkin = row.skinId;
    m_pView = CreateView(link, row, this);
    if (m_pView) AssignViewCameras();
}

void CMainDlg::ShowViewWindow() {
    if (!m_pView) return;
    const LayoutRow& row = LayoutForKey(m_layoutKey);
    m_pView->setGeometry(HoldingControls(QRect(row.viewX, row.viewY, row.viewW, row.viewH), m_pView,
                                         QSize(row.windowWidth, row.windowHeight)));
    m_pView->show();
}

void CMainDlg::DestroyViewWindow() {
    if (!m_pView) return;
    // A view may be the sender of the command that replaces it: delete it once that returned.
    m_pView->hide();
    m_pView->deleteLater();
    m_pView = nullptr;
}

int64_t CMainDlg::OnSetViewMode(uint64_t wParam, int64_t lParam) {
    const LayoutRow* row = &LayoutForViewNumber(static_cast<int>(lParam));
    bool keepPrevious = false;
    if (row->needsLargeScreen && !ScreenTakesLargeLayouts()) {
        if (wParam != 1) {
            MessageBox(kHubBoxTitle, "The resolution of the screen should be 1024*768 or better.");
            return kHubRefused;
        }
        keepPrevious = row->viewClass == ViewClass::Multi;
        row = &LayoutForViewNumber(row->fallbackViewNumber);
    }
    // Read the new outline first: a missing shape file leaves the current layout running.
    const std::string oldKey = m_layoutKey;
    const int oldSkin = m_nLayoutSkin;
    m_nLayoutSkin = row->skinId;
    if (!LoadLayoutShape()) {
        m_nLayoutSkin = oldSkin;
        MessageBox(kHubBoxTitle, m_strLastMessage);
        return kHubRefused;
    }
    if (!keepPrevious) m_prevLayoutKey = oldKey;
    StopViewTimer();
    DestroyViewWindow();
    TakeLayout(*row);
    CreateViewWindow();
    ShowViewWindow();
    SetFixedWindowSize(*this, QSize(m_nWindowWidth, m_nWindowHeight));
    m_windows.CentreOnScreen();
    BuildSkinRegion(m_nLayoutSkin);
    update();
    StartViewTimer();
    return kHubDone;
}

void CMainDlg::paintEvent(QPaintEvent*) {
    if (m_bRegionPending) {
        m_bRegionPending = false;
        BuildSkinRegion(m_nLayoutSkin);
    }
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    QImage skin = CResourceRegistry::Instance().Picture(m_nPaintedSkin);
    if (!skin.isNull()) p.drawImage(0, 0, skin);
}

void CMainDlg::mousePressEvent(QMouseEvent* event) {
    m_windows.MousePressed(*event);
}

void CMainDlg::mouseMoveEvent(QMouseEvent* event) {
    m_windows.MouseMoved(*event);
}
