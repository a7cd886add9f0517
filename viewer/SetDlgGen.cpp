#include "viewer/SetDlgGen.h"

#include "core/GeneralData.h"
#include "dialogkit/AppSettingsText.h"
#include "dialogkit/GenCyclePage.h"
#include "dialogkit/GenFilePage.h"
#include "platform/app/MessageBox.h"
#include "viewer/GenBasicPage.h"
#include "viewer/SharedGeneralFields.h"
#include "viewer/SysDataStore.h"
#include "viewer/ViewerSkins.h"
#include "viewer/ViewerTitle.h"

namespace kelview {
namespace {
const CSetDlgGenBase::TabPictures kTabPictures = {
    {983, 985, 983, 984, 984}, {989, 991, 989, 989, 990}, {987, 988, 987, 986, 987}};

// The viewer's pictures stand before the shared ones from the skin of this dialog on.
int ViewerSkin(int id) {
    UseViewerSkins();
    return id;
}
}  // namespace

CSetDlgGen::CSetDlgGen(CSysDataStore& store, QWidget* parent)
    : CSetDlgGenBase(ViewerSkin(kSkinId), kTabPictures, kViewerTitle, parent),
      m_store(store),
      m_kept(store.m_sysData.m_General) {
    auto changed = [this] { OnPageChanged(); };
    m_basic = new CGenBasicPage(m_store.m_sysData.m_General, changed, this);
    m_file = new CGenFilePage(changed, this);
    m_cycle = new CGenCyclePage(this);
    SetPages(m_basic, m_file, m_cycle);
    ::CGeneralData shared;
    CopyToShared(m_store.m_sysData.m_General, shared);
    m_file->StartFormats(shared);
    CopyFromShared(shared, m_store.m_sysData.m_General);
    LoadControls();
}

CSetDlgGen::~CSetDlgGen() = default;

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

bool CSetDlgGen::OnApply() {
    const std::string refusal = m_basic->Check();
    if (!refusal.empty()) {
        SelectTab("basic");
        MessageBox(kSettingsBoxTitle, refusal);
        return false;
    }
    SaveControls();
    FollowAutorun(m_kept.m_bStartWithWindows, m_store.m_sysData.m_General.m_bStartWithWindows, kViewerTitle);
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

}  // namespace kelview
