/*
 * Runs the camera settings dialog: six tab pages edit one working copy, m_camera, which goes back
 * into the store's camera list. m_loaded keeps the copy as it was taken from the list, so that
 * KeepEngineFields can tell what the engine changed meanwhile; m_snapshot keeps the whole list for
 * Cancel. Apply gathers the pages, checks them, merges, stores and writes the settings file, while
 * a click on another camera stores the current one in memory only. The camera, its index, the
 * devices, the start tab and the wizard flag must be set before OnInitDialog, which builds the
 * controls and pages from them. In the wizard there is no list, and Apply leaves its result in
 * m_camera.
 */
#include "camerasettings/SetDlgCamEdit.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QTreeWidget>
#include <algorithm>

#include "camerasettings/AlertFirePage.h"
#include "camerasettings/AlertTypePage.h"
#include "camerasettings/CamBasicPage.h"
#include "camerasettings/EventSchedulerPage.h"
#include "camerasettings/MotionPage.h"
#include "camerasettings/VideoTextPage.h"
#include "core/HelperFunc.h"
#include "core/SysDataStore.h"
#include "dialogkit/AppSettingsText.h"
#include "dialogkit/SettingsFile.h"
#include "platform/app/Clock.h"
#include "platform/app/FixedWindowSize.h"
#include "platform/app/MessageBox.h"
#include "platform/app/ProductFonts.h"
#include "platform/app/StringTable.h"
#include "platform/media/CompressorTable.h"
#include "ui/hub/HubMessages.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/FocusMark.h"
#include "ui/toolkit/ResourceRegistry.h"
#include "ui/toolkit/SkinButton.h"
#include "ui/toolkit/SkinImageHandButton.h"
#include "ui/toolkit/SkinStateHandButton.h"

// This order is the tab index everywhere: the captions, the array in Page() and the button table
// in PlaceControls must follow it.
const char* const CSetDlgCamEdit::kTabKeys[kTabs] = {"basic",       "motion",         "alerttype",
                                                     "alertperiod", "eventscheduler", "text"};

namespace {
const char* const kTabCaptions[CSetDlgCamEdit::kTabs] = {
    "          Basic", "       Motion", "       Alert", "       Fire", "        Scheduler", "        Video"};
// The wizard has no camera list, so what stands right of it moves left by this much and the window
// is narrower by the same: 760 becomes 570.
constexpr int kWizardShift = 190;
const char* const kCameraListStyle = R"(
QTreeView { background: white; color: black; }
QHeaderView::section { background: rgb(236, 236, 236); color: black; border: 0; padding: 2px 4px;
                       border-bottom: 1px solid rgb(200, 200, 200); }
)";

std::string Lower(std::string s) {
    // The parameter is unsigned because std::tolower is undefined for negative values, which a
    // plain char above 127 may have.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Lower case without a leading "http://", as the checks store a server that passed.
void NormaliseServer(std::string& server) {
    server = Lower(server);
    if (server.rfind("http://", 0) == 0) server.erase(0, 7);
}
}  // namespace

CSetDlgCamEdit::CSetDlgCamEdit(CSysDataStore& store, CamHubAccess hub, QWidget* parent)
    : QDialog(parent), m_store(store), m_hub(std::move(hub)) {
    SetControlId(this, kTemplateId);
}

CSetDlgCamEdit::~CSetDlgCamEdit() = default;

// A reference into the store, not a copy: what is written through it is in the live list at once,
// before any file is saved.
std::vector<CCameraData>& CSetDlgCamEdit::Cameras() const {
    return m_store.m_sysData.m_cameras;
}

// The table is kept by pointer and must stay valid while the dialog uses it. CreatePages hands
// both values on, so a later call does not reach pages already made.
void CSetDlgCamEdit::SetDevices(const CaptureDeviceTable* devices, int count) {
    m_devices = devices;
    m_nDeviceCount = count;
}

// Each page holds its own copy of the index from its context, so a change has to be passed on.
// Before CreatePages there are no pages to tell.
void CSetDlgCamEdit::SetCameraIndex(int index) {
    m_nCameraIndex = index;
    for (const char* key : kTabKeys)
        if (CCamPage* page = Page(key)) page->SetCameraIndex(index);
}

// Gives null for an unknown key, and for a page not yet created.
CCamPage* CSetDlgCamEdit::Page(const std::string& key) const {
    CCamPage* pages[kTabs] = {m_basic, m_motion, m_alertType, m_alertFire, m_scheduler, m_text};
    const int i = TabIndex(key);
    return i < 0 ? nullptr : pages[i];
}

int CSetDlgCamEdit::TabIndex(const std::string& key) const {
    for (int i = 0; i < kTabs; ++i)
        if (key == kTabKeys[i]) return i;
    return -1;
}

void CSetDlgCamEdit::OnInitDialog() {
    setWindowIcon(CResourceRegistry::Instance().Icon(kIconId));
    // The baseline for KeepEngineFields: it must be taken before the pages can change m_camera.
    m_loaded = m_camera;
    PlaceControls();
    m_skin.LoadFromResource(kSkinId);
    QSize size = m_skin.IsEmpty() ? QSize(760, 490) : m_skin.GetSizeInPixels();
    if (m_bWizard == 1) size.rwidth() -= kWizardShift;
    SetFixedWindowSize(*this, size);
    // The wizard window is moved right by half the width it lost, 95 pixels, so its right edge
    // stands where that of the full window would be.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2) +
             QPoint(m_bWizard == 1 ? kWizardShift / 2 : 0, 0));
    InitCameraList();
    // What Cancel returns to, taken before any edit can reach the list.
    m_snapshot = Cameras();
    if (m_bWizard == 1) m_list->hide();
    CreatePages();
    if (TabIndex(m_tabKey) < 0) m_tabKey = "basic";
    SelectTab(m_tabKey);
    SelectRow(m_nCameraIndex);
    m_list->setFocus();
    LoadCameraToPages();
    // After the load, so that a change reported while the pages were being filled does not leave
    // Apply enabled.
    m_apply->setEnabled(false);
    m_apply->ShowDisabled();
    ShowTitle(m_camera.m_strName);
}

void CSetDlgCamEdit::PlaceControls() {
    const int shift = m_bWizard == 1 ? kWizardShift : 0;
    struct Tab {
        int id;
        QRect rect;
        int pictures[5];
    };
    const Tab tabs[kTabs] = {
        {kTabBasic, {213, 56, 89, 34}, {551, 553, 551, 552, 552}},
        {kTabMotion, {302, 56, 80, 34}, {555, 557, 555, 554, 556}},
        {kTabAlert, {382, 56, 80, 34}, {548, 550, 548, 547, 549}},
        {kTabFire, {462, 56, 80, 34}, {544, 546, 544, 543, 545}},
        {kTabScheduler, {542, 56, 110, 34}, {559, 561, 559, 558, 560}},
        {kTabVideo, {652, 56, 90, 34}, {563, 564, 563, 562, 562}},
    };
    for (int i = 0; i < kTabs; ++i) {
        auto* tab = new CSkinStateHandButton(tabs[i].id, this);
        tab->setGeometry(tabs[i].rect.translated(-shift, 0));
        const int* p = tabs[i].pictures;
        tab->SetTabImages(p[0], p[1], p[2], p[3], p[4]);
        tab->CentreCaption();
        // A string of its own for each button, captured by value, because the handler runs long
        // after this loop.
        const std::string key = kTabKeys[i];
        connect(tab, &CSkinButtonBase::Command, this, [this, key] { OnTabClicked(key); });
        m_tabs[i] = tab;
    }
    m_title = new CSkinButton(kTitle, this);
    m_title->SetImages(kTitleSkinId, kTitleSkinId, kTitleSkinId);
    m_title->setGeometry(QRect(270 - shift, 19, 450, 28));
    m_title->setEnabled(false);
    m_title->setFont(ProductFont("Arial", 16));

    m_apply = MakeDialogButton(this, kApply, "Apply", {80, 453, 76, 24});
    m_default = MakeDialogButton(this, kDefault, "Default", {266, 453, 76, 24});
    // With Apply and Default hidden, OK and Cancel move left by 290, to 162 and 348, which fits
    // them into the narrower wizard window.
    m_ok = MakeDialogButton(this, kOk, "OK", {452 - (shift ? 290 : 0), 453, 76, 24});
    m_cancel = MakeDialogButton(this, kCancel, "Cancel", {638 - (shift ? 290 : 0), 453, 76, 24});
    connect(m_apply, &CSkinButtonBase::Command, this, [this] { OnApply(); });
    connect(m_default, &CSkinButtonBase::Command, this, [this] { OnDefault(); });
    connect(m_ok, &CSkinButtonBase::Command, this, [this] { OnOK(); });
    connect(m_cancel, &CSkinButtonBase::Command, this, [this] { reject(); });
    if (m_bWizard == 1) {
        m_apply->hide();
        m_default->hide();
    }
    m_pageFrame = QRect(200 - shift, 92, 550, 350);

    m_list = new QTreeWidget(this);
    SetControlId(m_list, kCameraList);
    m_list->setGeometry(14, 56, 178, 386);
    MarkKeyboardFocus(m_list);
}

void CSetDlgCamEdit::InitCameraList() {
    // In the wizard the list stays empty, so SelectedRow gives -1 and SelectRow finds no item to
    // select.
    if (m_bWizard == 1) {
        setWindowTitle("Camera Settings");
        return;
    }
    setWindowTitle(QString::fromStdString(LoadStringResource(IDS_PRODUCT_TITLE) + ": Camera Settings"));
    m_list->setFont(ProductFont("Arial", 12));
    m_list->setColumnCount(1);
    m_list->setHeaderLabels({"Camera List"});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setIconSize(QSize(20, 20));
    // Black on white over the programs' dark list look, its header light to match.
    m_list->setStyleSheet(kCameraListStyle);
    connect(m_list, &QTreeWidget::itemClicked, this, [this] { OnCameraListClick(); });
    FillCameraList();
}

// Rebuilding the items loses the selection; a caller that needs it reads the row first and selects
// it again, as OnApply does.
void CSetDlgCamEdit::FillCameraList() {
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    const QIcon icon = CResourceRegistry::Instance().Icon(kListIconId);
    for (const CCameraData& cam : Cameras())
        (new QTreeWidgetItem(m_list, {QString::fromStdString(cam.m_strName)}))->setIcon(0, icon);
}

int CSetDlgCamEdit::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.first());
}

// A row outside the list only clears the selection. The click handler hangs on itemClicked, which
// comes from the mouse, so selecting here does not switch the camera.
void CSetDlgCamEdit::SelectRow(int row) {
    m_list->clearSelection();
    if (QTreeWidgetItem* item = m_list->topLevelItem(row)) {
        m_list->setCurrentItem(item);
        item->setSelected(true);
    }
}

// The pages get the address of m_camera, so it can be overwritten with another camera without
// building them again. The index is a plain value and goes through SetCameraIndex instead.
void CSetDlgCamEdit::CreatePages() {
    CamPageContext context;
    context.toDialog = [this](uint32_t m, uint64_t w, int64_t l) { return OnPageMessage(m, w, l); };
    context.store = &m_store;
    context.camera = &m_camera;
    context.wizard = m_bWizard;
    context.cameraIndex = m_nCameraIndex;
    context.devices = m_devices;
    context.deviceCount = m_nDeviceCount;
    context.hub = m_hub;
    m_basic = new CCamBasicPage(context, this);
    m_alertFire = new CAlertFirePage(context, this);
    m_alertType = new CAlertTypePage(context, this);
    m_motion = new CMotionPage(context, this);
    m_scheduler = new CEventSchedulerPage(context, this);
    m_text = new CVideoTextPage(context, this);
    for (const char* key : kTabKeys) Page(key)->CreateAsChild(this);
}

// An unknown key changes nothing. m_tabKey is set before the two calls at the end because both
// read the tab from it.
void CSetDlgCamEdit::SelectTab(const std::string& key) {
    const int selected = TabIndex(key);
    if (selected < 0) return;
    m_tabKey = key;
    for (int i = 0; i < kTabs; ++i) m_tabs[i]->setText(i == selected ? kTabCaptions[i] : "");
    SwitchPage();
    ShowCurrentPage();
}

void CSetDlgCamEdit::OnTabClicked(const std::string& key) {
    SelectTab(key);
    // The Video tab's own caption when it is clicked, narrower than the one it opens with.
    if (key == "text") m_tabs[TabIndex(key)]->setText("      Video");
}

// Only the page on show runs its preview: a preview stops when its tab is left.
void CSetDlgCamEdit::SwitchPage() {
    // May be called again for the tab already on show: OnOK and OnCameraListClick do so to restart
    // a preview they stopped.
    for (const char* key : kTabKeys) {
        CCamPage* page = Page(key);
        if (!page) continue;
        page->setGeometry(m_pageFrame);
        if (m_tabKey == key) {
            page->show();
            page->raise();
        } else {
            page->hide();
            page->StopPreview();
        }
    }
    if (m_tabKey == "motion") {
        // The basic tab is asked directly, because a view type just chosen there may not have been
        // saved into m_camera yet.
        if (m_camera.m_strType == "webcam") m_motion->SetViewType(m_basic->ViewType());
        m_motion->StartPreview();
    } else if (m_tabKey == "basic") {
        m_basic->StartPreview();
    }
}

// All tabs are reset first, or the neighbours of the tab left would keep their marks. The first
// and last tab have one neighbour each: selecting tab 0 marks only tab 1. m_tabKey must be a known
// key here, as the index is not checked.
void CSetDlgCamEdit::ShowCurrentPage() {
    const int selected = TabIndex(m_tabKey);
    for (CSkinStateHandButton* tab : m_tabs) tab->ResetState();
    m_tabs[selected]->SetSelected();
    if (selected + 1 < kTabs) m_tabs[selected + 1]->MarkRightOfSelected();
    if (selected > 0) m_tabs[selected - 1]->MarkLeftOfSelected();
}

void CSetDlgCamEdit::LoadCameraToPages() {
    for (const char* key : kTabKeys)
        if (CCamPage* page = Page(key)) page->Load(m_camera);
}

void CSetDlgCamEdit::SavePagesToCamera() {
    for (const char* key : kTabKeys)
        if (CCamPage* page = Page(key)) page->Save(m_camera);
    // The handler follows from the codec name, so this must come after the pages have saved. A
    // name not in the compressor table falls back to MSVC.
    const CompressorInfo* row = FindCompressorByName(m_camera.m_strCodecName);
    m_camera.m_fccType = CCameraData::FourCC("vids");
    m_camera.m_fccHandler = row ? static_cast<int32_t>(row->handler) : CCameraData::FourCC("MSVC");
}

// Needs SavePagesToCamera first, as it checks m_camera and not the boxes. It collects all faults,
// one per line, instead of stopping at the first, and it also changes m_camera: a server that is
// needed and not empty is stored in normalised form.
bool CSetDlgCamEdit::ValidateCamera(std::string& faults) {
    bool ok = true;
    const auto fail = [&](const char* line) {
        faults += line;
        faults += "\r\n";
        ok = false;
    };
    // Every other camera counts, whatever device it has: IP cameras have none.
    const std::string name = Lower(m_camera.m_strName);
    const auto& cams = Cameras();
    for (size_t i = 0; i < cams.size(); ++i) {
        // Outside the wizard the edited camera is in the list itself and must not clash with its
        // own entry. Names are compared in lower case, so "Door" and "door" count as the same.
        if (m_bWizard == 0 && static_cast<int>(i) == m_nCameraIndex) continue;
        if (Lower(cams[i].m_strName) != name) continue;
        fail("Another camera already uses the same name. Please update Basic Tab -> Name field.");
        break;
    }
    // A scheduled email or FTP action needs its server even when motion and period alerts are both
    // off.
    bool emailNeeded = false, ftpNeeded = false;
    for (const std::string& entry : m_camera.m_schedulerEvents) {
        std::string dateTime, action, state;
        CHelperFunc::SplitScheduleEntry(entry, dateTime, action, state);
        if (action == "Fire Email Alert") emailNeeded = true;
        if (action == "Fire FTP Alert") ftpNeeded = true;
    }
    const CCameraData& c = m_camera;
    const bool motion = c.m_bMotionAlerts == 1, period = c.m_bPeriodAlerts == 1;
    CAlertType& alert = m_camera.m_alertType;
    // An alert flag counts only together with its master switch: m_bMotionEmail set while
    // m_bMotionAlerts is off asks for no server.
    if (emailNeeded || (motion && c.m_bMotionEmail == 1) || (period && c.m_bPeriodEmail == 1)) {
        if (alert.m_strSmtpServer.empty())
            fail("Alert Tab -> Email Alert->The Email Server Address should not be empty.");
        else
            NormaliseServer(alert.m_strSmtpServer);
    }
    if (ftpNeeded || (motion && c.m_bMotionFtp == 1) || (period && c.m_bPeriodFtp == 1)) {
        if (alert.m_strFtpServer.empty())
            fail("Alert Tab -> FTP Alert->The FTP Server Address should not be empty.");
        else
            NormaliseServer(alert.m_strFtpServer);
    }
    if (((motion && c.m_bMotionRun == 1) || (period && c.m_bPeriodRun == 1)) && alert.m_strRunProgram.empty())
        fail("Alert Tab -> Run EXE Alert->The file path should not be empty.");
    if (((motion && c.m_bMotionUrl == 1) || (period && c.m_bPeriodUrl == 1)) && alert.m_strAlertUrl.empty())
        fail("Alert Tab -> URL Alert->URL Address should not be empty.");
    return ok;
}

// A three-way merge: `before` is the camera as the edit began, `live` the list entry now, `result`
// what will be stored. A field comes from `live` only if it differs from `before`. With a device
// index of 2 before and -1 live, the result gets -1; with 2 in both, the result keeps its own. It
// must run before `live` is overwritten.
void CSetDlgCamEdit::KeepEngineFields(CCameraData& result, const CCameraData& before,
                                      const CCameraData& live) {
    if (live.m_strStatus != before.m_strStatus) result.m_strStatus = live.m_strStatus;
    if (live.m_nDeviceIndex != before.m_nDeviceIndex) result.m_nDeviceIndex = live.m_nDeviceIndex;
    // A device the engine found again under a new path, for a camera whose kind was not changed here.
    if (live.m_strDevicePath != before.m_strDevicePath && result.m_strType == before.m_strType &&
        live.m_strDeviceName == before.m_strDeviceName && result.m_strDeviceName == before.m_strDeviceName)
        result.m_strDevicePath = live.m_strDevicePath;
    // An event that fired since: it stays done, so it does not fire again.
    for (std::string& entry : result.m_schedulerEvents) {
        const size_t bar = entry.rfind('|');
        if (bar == std::string::npos || entry.compare(bar + 1, std::string::npos, "Ready") != 0) continue;
        const std::string ended = entry.substr(0, bar + 1) + "End";
        const auto has = [&](const CCameraData& cam, const std::string& e) {
            return std::find(cam.m_schedulerEvents.begin(), cam.m_schedulerEvents.end(), e) !=
                   cam.m_schedulerEvents.end();
        };
        // An entry ending in "|Ready" becomes "|End" if the live camera has the ended form and
        // `before` had not. If `before` had it already, the user has set the event back to Ready,
        // and that stands.
        if (has(live, ended) && !has(before, ended)) entry = ended;
    }
}

// Returns false when a check fails or the file cannot be saved, and OnOK then keeps the dialog
// open. After a failed save the list in memory already holds the new settings.
bool CSetDlgCamEdit::OnApply() {
    SavePagesToCamera();
    std::string faults;
    if (!ValidateCamera(faults)) {
        MessageBox("Please check your input again", faults);
        return false;
    }
    m_apply->setEnabled(false);
    m_apply->ShowDisabled();
    m_alertType->ShowTitle();  // a new name shows on the alert tab too
    // The wizard stops here: m_camera is complete and checked, but neither the list nor the file
    // is touched.
    if (m_bWizard == 1) return true;

    auto& cams = Cameras();
    if (m_nCameraIndex >= 0 && m_nCameraIndex < static_cast<int>(cams.size())) {
        CCameraData& live = cams[static_cast<size_t>(m_nCameraIndex)];
        // The merge reads `live`, so it comes before the assignment. The stored camera then
        // becomes the baseline, or the next Apply would take this one's changes for the engine's.
        KeepEngineFields(m_camera, m_loaded, live);
        live = m_camera;
        m_loaded = m_camera;
    }
    // Brings the snapshot up to date, so a later Cancel goes back to what was applied. All cameras
    // are compared, since clicks in the list may have stored others since the last Apply; each one
    // with a new codec has its cache cleared by index. With a different count the indexes no
    // longer match, and the list is only copied.
    if (cams.size() == m_snapshot.size()) {
        for (size_t i = 0; i < cams.size(); ++i) {
            const bool codecChanged = cams[i].m_strCodecName != m_snapshot[i].m_strCodecName;
            m_snapshot[i] = cams[i];
            if (codecChanged && m_hub.send) m_hub.send(UWM_CLEAR_CAMERA_CACHE, 0, static_cast<int64_t>(i));
        }
    } else {
        m_snapshot = cams;
    }
    // Read before FillCameraList, which drops the selection.
    int row = SelectedRow();
    if (row < 0) row = 0;
    FillCameraList();
    SelectRow(row);
    m_list->setFocus();
    if (row < static_cast<int>(cams.size()))
        ShowTitle(cams[static_cast<size_t>(row)].m_strName + " settings");
    // The period rules count from now, and the file written now says so.
    m_store.m_sysData.m_timePeriodStart = NowSeconds();
    return SaveSettingsFile(m_store);
}

// These are the two pages whose previews SwitchPage starts.
void CSetDlgCamEdit::StopPreviews() {
    m_basic->StopPreview();
    m_motion->StopPreview();
}

void CSetDlgCamEdit::OnOK() {
    StopPreviews();
    if (OnApply()) {
        accept();
        return;
    }
    SwitchPage();  // still open: the tab on show previews again
}

// Puts the list back as it was when the dialog opened or last applied, undoing what list clicks
// stored, but keeps the engine's changes made since. The loop ends at the shorter of the two
// lists, and the file is not written. QDialog also calls this for the Escape key.
void CSetDlgCamEdit::reject() {
    StopPreviews();
    auto& cams = Cameras();
    for (size_t i = 0; i < m_snapshot.size() && i < cams.size(); ++i) {
        CCameraData restored = m_snapshot[i];
        KeepEngineFields(restored, m_snapshot[i], cams[i]);
        cams[i] = std::move(restored);
    }
    QDialog::reject();
}

// The pages are saved first so that the type and device now chosen on them are carried over.
// Outside the wizard the name comes from the selected row, not from the name box, and the user is
// asked first. Only m_camera is reset: the list changes with Apply, which OnPageChanged enables.
void CSetDlgCamEdit::OnDefault() {
    SavePagesToCamera();
    std::string name = m_camera.m_strName;
    if (m_bWizard == 0) {
        const int row = SelectedRow();
        if (row < 0 || row >= static_cast<int>(Cameras().size())) return;
        name = Cameras()[static_cast<size_t>(row)].m_strName;
        if (MessageBox(kSettingsBoxTitle, "Do you want to reset the settings of camera " + name + "?",
                       MsgIcon::Question, MsgButtons::OkCancel) != MsgAnswer::Ok)
            return;
    }
    CCameraData fresh;
    fresh.m_strName = name;
    fresh.m_strType = m_camera.m_strType;
    fresh.m_strDeviceDesc = m_camera.m_strDeviceDesc;
    fresh.m_strDeviceName = m_camera.m_strDeviceName;
    fresh.m_strDevicePath = m_camera.m_strDevicePath;
    // What the engine keeps of the camera is not a setting to reset.
    fresh.m_strStatus = m_camera.m_strStatus;
    fresh.m_nDeviceIndex = m_camera.m_nDeviceIndex;
    m_camera = fresh;
    LoadCameraToPages();
    OnPageChanged();
}

// The tree has already moved its selection when this runs, while m_nCameraIndex still names the
// camera being left. That one is checked and stored before the clicked one is loaded. m_snapshot
// stays as it is, so Cancel can still undo the change.
void CSetDlgCamEdit::OnCameraListClick() {
    const int clicked = SelectedRow();
    SavePagesToCamera();
    std::string faults;
    if (!ValidateCamera(faults)) {
        MessageBox("Please check your input again", faults);
        // The faulty camera stays in the pages, so the selection goes back to it.
        SelectRow(m_nCameraIndex);
        return;
    }
    auto& cams = Cameras();
    if (m_nCameraIndex >= 0 && m_nCameraIndex < static_cast<int>(cams.size())) {
        CCameraData& live = cams[static_cast<size_t>(m_nCameraIndex)];
        KeepEngineFields(m_camera, m_loaded, live);
        live = m_camera;
        if (QTreeWidgetItem* item = m_list->topLevelItem(m_nCameraIndex))
            item->setText(0, QString::fromStdString(m_camera.m_strName));
    }
    if (clicked < 0 || clicked >= static_cast<int>(cams.size())) return;
    // The order matters: the previews stop while the old camera is still in place, the index and
    // m_camera change next, and only then do the pages take over, because the motion page reads
    // its reference values at that moment. SwitchPage comes last and starts the preview of the tab
    // on show.
    StopPreviews();
    SetCameraIndex(clicked);
    m_camera = cams[static_cast<size_t>(clicked)];
    m_loaded = m_camera;
    m_basic->TakeOverCamera();
    m_motion->TakeOverCamera();
    LoadCameraToPages();
    ShowTitle(m_camera.m_strName + " settings");
    SwitchPage();
}

// Other messages are ignored but still answered with kHubDone.
int64_t CSetDlgCamEdit::OnPageMessage(uint32_t message, uint64_t, int64_t) {
    if (message == UWM_CAMERA_PAGE_CHANGED) OnPageChanged();
    return kHubDone;
}

void CSetDlgCamEdit::OnPageChanged() {
    m_apply->setEnabled(true);
    m_apply->ShowEnabled();
}

void CSetDlgCamEdit::ShowTitle(const std::string& text) {
    m_strTitle = text;
    m_title->setText(QString::fromStdString(text));
}

void CSetDlgCamEdit::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The wizard draws the skin from x = 190 on, the same shift its controls have, so they still
    // meet their places in the picture. Without a skin it goes on to the plain gray fill below.
    if (m_bWizard == 1 && !m_skin.IsEmpty()) {
        m_skin.RenderPart(painter, rect(), QRect(kWizardShift, 0, width(), height()));
        return;
    }
    if (!m_skin.Render(painter, rect(), CJpegPicture::kFitted)) painter.fillRect(rect(), Qt::darkGray);
}
