#include "appsettings/SetDlgGen.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "appsettings/GenBasicPage.h"
#include "appsettings/GenCyclePage.h"
#include "appsettings/GenFilePage.h"
#include "appsettings/SettingsFile.h"
#include "core/SysDataStore.h"
#include "platform/app/Autostart.h"
#include "platform/app/StringTable.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"
#include "ui/toolkit/SkinStateHandButton.h"

namespace {
const QSize kDesignSize(640, 490);
const char* const kTabKeys[3] = {"basic", "file", "cycle"};
const char* const kTabTexts[3] = {"            Basic", "         File", "         Cycle"};

void CentreOnDesktop(QWidget* w) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        w->move(screen->availableGeometry().center() - QPoint(w->width() / 2, w->height() / 2));
}
}  // namespace

CSetDlgGen::CSetDlgGen(CSysDataStore& store, QWidget* parent)
    : QDialog(parent), m_store(store), m_kept(store.m_sysData.m_general) {
    struct Tab {
        int id;
        QRect rect;
        int pictures[5];
    };
    const Tab tabs[3] = {
        {kTabBasic, {21, 53, 95, 32}, {586, 588, 586, 587, 587}},
        {kTabFile, {116, 53, 79, 32}, {592, 594, 592, 592, 593}},
        {kTabCycle, {195, 53, 96, 32}, {590, 591, 590, 608, 590}},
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
    struct Push {
        int id;
        const char* text;
        int x;
        void (CSetDlgGen::*act)();
    };
    const Push pushes[] = {{kApply, "Apply", 100, &CSetDlgGen::OnApply},
                           {kDefault, "Default", 236, &CSetDlgGen::OnDefault},
                           {kOk, "OK", 372, &CSetDlgGen::OnOK},
                           {kCancel, "Cancel", 508, &CSetDlgGen::reject}};
    for (const Push& push : pushes) {
        auto* button = MakeDialogButton(this, push.id, push.text, QRect(push.x, 448, 76, 24));
        connect(button, &CSkinButtonBase::Command, this, push.act);
        if (push.id == kApply) m_apply = button;
    }
    m_skin.LoadFromResource(kSkinId);
    resize(m_skin.IsEmpty() ? kDesignSize : m_skin.GetSizeInPixels());
    m_pageFrame = QRect(21, 85, 600, 355);
    CentreOnDesktop(this);

    SelectTab("basic");
    CreatePages();
    SwitchPage();
    LoadControls();
    setWindowTitle(QString::fromStdString(LoadStringResource(IDS_PRODUCT_TITLE)));
}

CSetDlgGen::~CSetDlgGen() = default;

void CSetDlgGen::CreatePages() {
    auto changed = [this] { OnPageChanged(); };
    m_basic = new CGenBasicPage(changed, this);
    m_file = new CGenFilePage(changed, this);
    m_cycle = new CGenCyclePage(this);
    for (CAnchorDialog* page : std::initializer_list<CAnchorDialog*>{m_basic, m_file, m_cycle})
        page->CreateAsChild(this);
    m_file->StartFormats(m_store.m_sysData.m_general);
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
        CAnchorDialog* page = pages[i];
        if (!page) continue;
        if (m_tabKey == kTabKeys[i]) {
            page->setGeometry(m_pageFrame);
            page->show();
        } else {
            page->hide();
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
    const CGeneralData& general = m_store.m_sysData.m_general;
    if (m_basic) m_basic->Load(general);
    if (m_file) m_file->Load(general);
    if (m_cycle) m_cycle->Load(general);
}

void CSetDlgGen::SaveControls() {
    CGeneralData& general = m_store.m_sysData.m_general;
    if (m_basic) m_basic->Save(general);
    if (m_file) m_file->Save(general);
    if (m_cycle) m_cycle->Save(general);
}

void CSetDlgGen::UpdateAutorun() {
    const int now = m_store.m_sysData.m_general.m_bStartWithWindows;
    const int before = m_kept.m_bStartWithWindows;
    const std::string title = LoadStringResource(IDS_PRODUCT_TITLE);
    if (before == 0 && now == 1)
        SetAutoRun(QCoreApplication::applicationFilePath().toStdString(), title);
    else if (before == 1 && now == 0)
        ClearAutoRun(title);
}

bool CSetDlgGen::Commit() {
    SaveControls();
    // Not written: Cancel still returns to what was last written, and the autostart entry stays
    // with it.
    if (!SaveSettingsFile(m_store)) return false;
    UpdateAutorun();
    m_kept = m_store.m_sysData.m_general;
    return true;
}

void CSetDlgGen::OnApply() {
    Commit();
}

void CSetDlgGen::OnOK() {
    if (Commit()) accept();
}

void CSetDlgGen::OnDefault() {
    m_store.m_sysData.m_general = CGeneralData();
    SaveSettingsFile(m_store);
    LoadControls();
}

void CSetDlgGen::reject() {
    m_store.m_sysData.m_general = m_kept;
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
