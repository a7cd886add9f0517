#include "viewer/SetDlgGen.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "appsettings/AppSettingsText.h"
#include "appsettings/GenCyclePage.h"
#include "appsettings/GenFilePage.h"
#include "core/GeneralData.h"
#include "platform/app/Autostart.h"
#include "platform/app/MessageBox.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"
#include "ui/toolkit/SkinStateHandButton.h"
#include "viewer/GenBasicPage.h"
#include "viewer/SharedGeneralFields.h"
#include "viewer/SysDataStore.h"
#include "viewer/ViewerSkins.h"
#include "viewer/ViewerTitle.h"

namespace kelview {
namespace {
const QSize kDesignSize(640, 490);
const char* const kTabKeys[3] = {"basic", "file", "cycle"};
const char* const kTabTexts[3] = {"            Basic", "         File", "         Cycle"};
}  // namespace

CSetDlgGen::CSetDlgGen(CSysDataStore& store, QWidget* parent)
    : QDialog(parent), m_store(store), m_kept(store.m_sysData.m_General) {
    UseViewerSkins();
    struct Tab {
        int id;
        QRect rect;
        int pictures[5];
    };
    const Tab tabs[3] = {
        {kTabBasic, {21, 53, 95, 32}, {983, 985, 983, 984, 984}},
        {kTabFile, {116, 53, 79, 32}, {989, 991, 989, 989, 990}},
        {kTabCycle, {195, 53, 96, 32}, {987, 988, 987, 986, 987}},
    };
    for (int i = 0; i < 3; ++i) {
        auto* tab = new CSkinStateHandButton(tabs[i].id, this);
        tab->setGeometry(tabs[i].rect);
        const int* p = tabs[i].pictures;
        tab->SetTabImages(p[0], p[1], p[2], p[3], p[4]);
        const std::string key = kTabKeys[i];
        connect(tab, &CSkinButtonBase::Command, this, [this, key] { SelectTab(key); });
        m_tabs[i] = tab;
    }
    m_apply = MakeDialogButton(this, kApply, "Apply", QRect(100, 448, 76, 24));
    connect(m_apply, &CSkinButtonBase::Command, this, [this] { OnApply(); });
    connect(MakeDialogButton(this, kDefault, "Default", QRect(236, 448, 76, 24)), &CSkinButtonBase::Command,
            this, &CSetDlgGen::OnDefault);
    connect(MakeDialogButton(this, kOk, "OK", QRect(372, 448, 76, 24)), &CSkinButtonBase::Command, this,
            &CSetDlgGen::OnOK);
    connect(MakeDialogButton(this, kCancel, "Cancel", QRect(508, 448, 76, 24)), &CSkinButtonBase::Command,
            this, &CSetDlgGen::reject);
    m_skin.LoadFromResource(kSkinId);
    resize(m_skin.IsEmpty() ? kDesignSize : m_skin.GetSizeInPixels());
    m_pageFrame = QRect(21, 85, 600, 355);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));

    SelectTab("basic");
    CreatePages();
    SwitchPage();
    LoadControls();
    setWindowTitle(kViewerTitle);
}

CSetDlgGen::~CSetDlgGen() = default;

void CSetDlgGen::CreatePages() {
    auto changed = [this] { OnPageChanged(); };
    m_basic = new CGenBasicPage(m_store.m_sysData.m_General, changed, this);
    m_file = new CGenFilePage(changed, this);
    m_cycle = new CGenCyclePage(this);
    for (CAnchorDialog* page : std::initializer_list<CAnchorDialog*>{m_basic, m_file, m_cycle})
        page->CreateAsChild(this);
    ::CGeneralData shared;
    CopyToShared(m_store.m_sysData.m_General, shared);
    m_file->StartFormats(shared);
    CopyFromShared(shared, m_store.m_sysData.m_General);
}

void CSetDlgGen::SelectTab(const std::string& key) {
    m_tabKey = key;
    for (int i = 0; i < 3; ++i) m_tabs[i]->setText(key == kTabKeys[i] ? kTabTexts[i] : "");
    SwitchPage();
    UpdateTabStates();
}

void CSetDlgGen::SwitchPage() {
    CAnchorDialog* pages[3] = {m_basic, m_file, m_cycle};
    for (int i = 0; i < 3; ++i) {
        if (!pages[i]) continue;
        if (m_tabKey == kTabKeys[i]) {
            pages[i]->setGeometry(m_pageFrame);
            pages[i]->show();
        } else {
            pages[i]->hide();
        }
    }
}

void CSetDlgGen::UpdateTabStates() {
    int selected = 0;
    while (selected < 2 && m_tabKey != kTabKeys[selected]) ++selected;
    for (CSkinStateHandButton* tab : m_tabs) tab->ResetState();
    m_tabs[selected]->SetSelected();
    if (selected > 0) m_tabs[selected - 1]->MarkLeftOfSelected();
    if (selected < 2) m_tabs[selected + 1]->MarkRightOfSelected();
}

void CSetDlgGen::LoadControls() {
    const CGeneralData& general = m_store.m_sysData.m_General;
    m_basic->Load(general);
    ::CGeneralData shared;
    CopyToShared(general, shared);
    m_file->Load(shared);
    m_cycle->Load(shared);
}

void CSetDlgGen::SaveControls() {
    CGeneralData& general = m_store.m_sysData.m_General;
    m_basic->Save(general);
    ::CGeneralData shared;
    CopyToShared(general, shared);
    m_file->Save(shared);
    m_cycle->Save(shared);
    CopyFromShared(shared, general);
}

void CSetDlgGen::UpdateAutorun() {
    const int now = m_store.m_sysData.m_General.m_bStartWithWindows;
    const int before = m_kept.m_bStartWithWindows;
    if (before == 0 && now == 1)
        SetAutoRun(QCoreApplication::applicationFilePath().toStdString(), kViewerTitle);
    else if (before == 1 && now == 0)
        ClearAutoRun(kViewerTitle);
}

bool CSetDlgGen::OnApply() {
    const std::string refusal = m_basic->Check();
    if (!refusal.empty()) {
        SelectTab("basic");
        MessageBox(kSettingsBoxTitle, refusal);
        return false;
    }
    SaveControls();
    UpdateAutorun();
    // Not written: Cancel still returns to what was last written.
    if (!m_store.SaveOrLoad(1)) {
        MessageBox(kSettingsBoxTitle, "Failed to save the settings file:" + m_store.m_strFilePath);
        return false;
    }
    m_kept = m_store.m_sysData.m_General;
    return true;
}

void CSetDlgGen::OnOK() {
    if (OnApply()) accept();
}

void CSetDlgGen::OnDefault() {
    m_store.m_sysData.m_General = CGeneralData();
    m_store.SaveOrLoad(1);
    LoadControls();
}

void CSetDlgGen::reject() {
    m_store.m_sysData.m_General = m_kept;
    QDialog::reject();
}

void CSetDlgGen::OnPageChanged() {
    m_apply->setEnabled(true);
    m_apply->ShowEnabled();
}

void CSetDlgGen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_skin.Render(painter, rect(), CJpegPicture::kFitted);
}

}  // namespace kelview
