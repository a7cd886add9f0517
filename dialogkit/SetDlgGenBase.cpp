/*
 * Sets up the window, tabs and buttons, then keeps the chosen tab, its caption and the shown page
 * in step. Tabs, pages, keys and pictures share one index order: basic, file, cycle. The
 * constructor leaves the pages null, and the derived dialog must call MakePages afterwards to fill
 * them. A tab click goes through SelectTab, which switches the page and redraws the tab states,
 * while a change in a page comes back through OnPageChanged.
 */
#include "dialogkit/SetDlgGenBase.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "dialogkit/GenCyclePage.h"
#include "dialogkit/GenFilePage.h"
#include "platform/app/Autostart.h"
#include "ui/toolkit/AnchorDialog.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"
#include "ui/toolkit/SkinStateHandButton.h"

namespace {
const QSize kDesignSize(640, 490);
const char* const kTabKeys[3] = {"basic", "file", "cycle"};
const char* const kTabTexts[3] = {"            Basic", "         File", "         Cycle"};
}  // namespace

CSetDlgGenBase::CSetDlgGenBase(int skinId, const TabPictures& tabPictures, const QString& title,
                               QWidget* parent)
    : QDialog(parent) {
    // The order follows kTabKeys and not the numbers, since the file tab has a higher id than the
    // cycle tab.
    const int ids[3] = {kTabBasic, kTabFile, kTabCycle};
    const QRect places[3] = {{21, 53, 95, 32}, {116, 53, 79, 32}, {195, 53, 96, 32}};
    for (int i = 0; i < 3; ++i) {
        auto* tab = new CSkinStateHandButton(ids[i], this);
        tab->setGeometry(places[i]);
        const int* p = tabPictures[i];
        tab->SetTabImages(p[0], p[1], p[2], p[3], p[4]);
        const std::string key = kTabKeys[i];
        // The key is captured by value, so each tab keeps its own after the loop has ended.
        connect(tab, &CSkinButtonBase::Command, this, [this, key] { SelectTab(key); });
        m_tabs[i] = tab;
    }
    m_apply = MakeDialogButton(this, kApply, "Apply", QRect(100, 448, 76, 24));
    connect(m_apply, &CSkinButtonBase::Command, this, [this] { ApplyPressed(); });
    connect(MakeDialogButton(this, kDefault, "Default", QRect(236, 448, 76, 24)), &CSkinButtonBase::Command,
            this, [this] { OnDefault(); });
    connect(MakeDialogButton(this, kOk, "OK", QRect(372, 448, 76, 24)), &CSkinButtonBase::Command, this,
            [this] { OnOK(); });
    connect(MakeDialogButton(this, kCancel, "Cancel", QRect(508, 448, 76, 24)), &CSkinButtonBase::Command,
            this, [this] { reject(); });
    m_skin.LoadFromResource(skinId);
    resize(m_skin.IsEmpty() ? kDesignSize : m_skin.GetSizeInPixels());
    m_pageFrame = QRect(21, 85, 600, 355);
    // Centres on the area left free by task bars. In a free area of 1920 by 1040 from the origin,
    // a 640 by 490 dialog goes to (639, 274).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    // No page exists yet, so this only sets the key and the tabs.
    SelectTab("basic");
    setWindowTitle(title);
}

void CSetDlgGenBase::MakePages(CAnchorDialog* basic) {
    m_file = new CGenFilePage(PageChanged(), this);
    m_cycle = new CGenCyclePage(this);
    m_pages[0] = basic;
    m_pages[1] = m_file;
    m_pages[2] = m_cycle;
    for (CAnchorDialog* page : m_pages) page->CreateAsChild(this);
    // The selected tab was set before the pages existed, so its page is shown only now.
    SwitchPage();
}

void CSetDlgGenBase::SelectTab(const std::string& key) {
    m_tabKey = key;
    for (int i = 0; i < 3; ++i) m_tabs[i]->setText(key == kTabKeys[i] ? kTabTexts[i] : "");
    SwitchPage();
    UpdateTabStates();
}

void CSetDlgGenBase::SwitchPage() {
    for (int i = 0; i < 3; ++i) {
        CAnchorDialog* page = m_pages[i];
        // Pages are null until MakePages has run.
        if (!page) continue;
        if (m_tabKey == kTabKeys[i]) {
            page->setGeometry(m_pageFrame);
            page->show();
        } else {
            page->hide();
        }
    }
}

void CSetDlgGenBase::UpdateTabStates() {
    int selected = 0;
    while (selected < 2 && m_tabKey != kTabKeys[selected]) ++selected;
    // Marks left from the former selection must go before new ones are set. For "file" the index
    // is 1, so tab 0 is marked as left and tab 2 as right; the end tabs have one neighbour each.
    for (CSkinStateHandButton* tab : m_tabs) tab->ResetState();
    m_tabs[selected]->SetSelected();
    if (selected > 0) m_tabs[selected - 1]->MarkLeftOfSelected();
    if (selected < 2) m_tabs[selected + 1]->MarkRightOfSelected();
}

void CSetDlgGenBase::OnPageChanged() {
    m_apply->setEnabled(true);
    m_apply->ShowEnabled();
}

void CSetDlgGenBase::FollowAutorun(int before, int now, const std::string& title) {
    // Only a real switch touches the entry; equal values do nothing. Turning it on registers the
    // path of the running program.
    if (before == 0 && now == 1)
        SetAutoRun(QCoreApplication::applicationFilePath().toStdString(), title);
    else if (before == 1 && now == 0)
        ClearAutoRun(title);
}

void CSetDlgGenBase::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_skin.Render(painter, rect(), CJpegPicture::kFitted);
}
