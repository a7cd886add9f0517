/*
 * Holds eight alert pages in one frame and shows the one whose key is in m_strKey. A tab click
 * goes through SelectAlertPage, which stores the key, to ShowAlertPage, which switches page, tab
 * states and title together. One index, the position in kKeys, ties key, page and tab, so the
 * three arrays must keep the same order. Load, Save and SetCameraIndex go to the hidden pages as
 * well, so edits on a page survive switching to another.
 */
#include "camerasettings/AlertTypePage.h"

#include <QLabel>

#include "camerasettings/ClientAlertPage.h"
#include "camerasettings/EmailAlertPage.h"
#include "camerasettings/FtpAlertPage.h"
#include "camerasettings/RunExeAlertPage.h"
#include "camerasettings/SnapshotAlertPage.h"
#include "camerasettings/SoundAlertPage.h"
#include "camerasettings/UrlAlertPage.h"
#include "camerasettings/VideoAlertPage.h"
#include "core/CameraData.h"
#include "dialogkit/ControlPlates.h"
#include "platform/app/ProductFonts.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinStateHandButton.h"

// Row 3 is "email", so m_pages[3] is the e-mail page and m_tabs[3] carries id 1095; a moved row
// needs its page moved in the constructor and its number changed in stripOrder.
const CAlertTypePage::PageKey CAlertTypePage::kKeys[kPages] = {
    {"sound", 1249, " Sound Alert", " >>Alert Type >> Sound Alert"},
    {"video", 1250, " Video Record Alert", " >>Alert Type >> Video Record Alert"},
    {"snap", 1077, " Snapshot Alert", " >>Alert Type >> Snapshot Alert"},
    {"email", 1095, " Email Alert", " >>Alert Type >> Email Alert"},
    {"run", 1251, " Run Exe Alert", " >>Alert Type >> Run Exe Alert"},
    {"url", 1252, " URL Alert", " >>Alert Type >> URL Alert"},
    {"client", 1097, " Client Alert", " >>Alert Type >> Client Message Alert"},
    {"ftp", 1099, " FTP Alert", " >>Alert Type >> FTP Alert"},
};

namespace {
const QColor kTitleBrush(86, 152, 224);
// Of these ids 1098 alone becomes visible, as the disabled last button of the strip; the others
// are made and stay hidden.
constexpr int kSpareTabs[] = {1253, 1254, 1078, 1096, 1255, 1256, 1098, 1100};
constexpr int kClosingTab = 1098;
}  // namespace

CAlertTypePage::CAlertTypePage(const CamPageContext& context, QWidget* parent)
    : CCamPage(kTemplateId, kSkinId, context, parent), m_frame(145, 40, 400, 300) {
    m_title = new QLabel("Camera Setting >> Alert Type", this);
    SetControlId(m_title, kTitle);
    m_title->setGeometry(8, 8, 534, 24);
    m_title->setFont(ProductFont("Arial", 10));
    m_title->setAutoFillBackground(true);
    QPalette p = m_title->palette();
    p.setColor(QPalette::Window, kTitleBrush);
    p.setColor(QPalette::WindowText, Qt::white);
    m_title->setPalette(p);
    // The frame widget stays hidden and holds no page: ShowAlertPage places the pages by m_frame,
    // as children of the tab itself.
    auto* frame = new QWidget(this);
    SetControlId(frame, kPageFrame);
    frame->setGeometry(m_frame);
    frame->hide();

    // Created in the order of the template's pages.
    m_pages[1] = new CVideoAlertPage(m_ctx, this);
    m_pages[5] = new CUrlAlertPage(m_ctx, this);
    m_pages[0] = new CSoundAlertPage(m_ctx, this);
    m_pages[4] = new CRunExeAlertPage(m_ctx, this);
    m_pages[3] = new CEmailAlertPage(m_ctx, this);
    m_pages[6] = new CClientAlertPage(m_ctx, this);
    m_pages[2] = new CSnapshotAlertPage(m_ctx, this);
    m_pages[7] = new CFtpAlertPage(m_ctx, this);
    for (CAlertPage* page : m_pages) page->CreateAsChild(this);

    // The strip: sound, video, snapshot, program, e-mail, FTP, URL; a disabled spare closes it.
    const int stripOrder[] = {0, 1, 2, 4, 3, 7, 5};
    // All eight tabs are made hidden, and those in stripOrder are placed and shown below. Index 6,
    // "client", is not among them, so its page is reached by a direct call of SelectAlertPage.
    for (int i = 0; i < kPages; ++i) {
        auto* tab = new CSkinStateHandButton(kKeys[i].tabId, this);
        tab->SetImages(473, 474, 472);
        tab->setText(kKeys[i].caption);
        QFont small = ProductFont("Arial");
        small.setPixelSize(10);  // " Video Record Alert" in 102 pixels
        tab->setFont(small);
        tab->hide();
        const std::string key = kKeys[i].key;
        connect(tab, &CSkinButtonBase::Command, this, [this, key] { SelectAlertPage(key); });
        m_tabs[i] = tab;
    }
    const int stripY[] = {70, 95, 121, 147, 173, 199, 225};
    for (int n = 0; n < 7; ++n) {
        m_tabs[stripOrder[n]]->setGeometry(37, stripY[n], 102, 25);
        m_tabs[stripOrder[n]]->show();
    }
    for (int id : kSpareTabs) {
        auto* spare = new CSkinStateHandButton(id, this);
        spare->hide();
        if (id != kClosingTab) continue;
        spare->SetImages(473, 473, 473);
        spare->setGeometry(37, 251, 102, 25);
        spare->setEnabled(false);
        spare->show();
    }
    m_tabs[0]->SetSelected();
    ShowAlertPage();
}

int CAlertTypePage::KeyIndex(const std::string& key) const {
    for (int i = 0; i < kPages; ++i)
        if (key == kKeys[i].key) return i;
    return -1;
}

CAlertPage* CAlertTypePage::AlertPage(const std::string& key) const {
    const int i = KeyIndex(key);
    return i < 0 ? nullptr : m_pages[i];
}

QString CAlertTypePage::Title() const {
    return m_title->text();
}

// An unknown key is dropped before it is stored. ShowAlertPage and ShowTitle index their arrays
// with KeyIndex(m_strKey) unchecked and rely on this.
void CAlertTypePage::SelectAlertPage(const std::string& key) {
    if (KeyIndex(key) < 0) return;
    m_strKey = key;
    ShowAlertPage();
}

void CAlertTypePage::ShowAlertPage() {
    const int current = KeyIndex(m_strKey);
    for (int i = 0; i < kPages; ++i) {
        m_pages[i]->setGeometry(m_frame);
        m_pages[i]->setVisible(i == current);
        if (i != current) m_tabs[i]->ResetState();
    }
    m_tabs[current]->SetSelected();
    ShowTitle();
}

void CAlertTypePage::ShowTitle() {
    const std::string name = m_ctx.camera ? m_ctx.camera->m_strName : std::string();
    // Name and suffix are joined as they are: a camera named Door on the sound page gives "Door
    // >>Alert Type >> Sound Alert"; without a working camera the suffix stands alone.
    m_title->setText(QString::fromStdString(name + kKeys[KeyIndex(m_strKey)].titleSuffix));
}

void CAlertTypePage::Load(const CCameraData& camera) {
    for (CAlertPage* page : m_pages) page->Load(camera);
    ShowAlertPage();
}

void CAlertTypePage::Save(CCameraData& camera) const {
    for (CAlertPage* page : m_pages) page->Save(camera);
}

void CAlertTypePage::SetCameraIndex(int index) {
    CCamPage::SetCameraIndex(index);
    // The pages hold their own copies of the context, so the new index has to be handed on to
    // them.
    for (CAlertPage* page : m_pages) page->SetCameraIndex(index);
}
