#include "appsettings/SetDlgGen.h"

#include "appsettings/GenBasicPage.h"
#include "core/SysDataStore.h"
#include "dialogkit/GenCyclePage.h"
#include "dialogkit/GenFilePage.h"
#include "dialogkit/SettingsFile.h"
#include "platform/app/StringTable.h"

namespace {
const CSetDlgGenBase::TabPictures kTabPictures = {
    {586, 588, 586, 587, 587}, {592, 594, 592, 592, 593}, {590, 591, 590, 608, 590}};
}  // namespace

CSetDlgGen::CSetDlgGen(CSysDataStore& store, QWidget* parent)
    : CSetDlgGenBase(kSkinId, kTabPictures, QString::fromStdString(LoadStringResource(IDS_PRODUCT_TITLE)),
                     parent),
      m_store(store),
      m_kept(store.m_sysData.m_general) {
    auto changed = [this] { OnPageChanged(); };
    m_basic = new CGenBasicPage(changed, this);
    m_file = new CGenFilePage(changed, this);
    m_cycle = new CGenCyclePage(this);
    SetPages(m_basic, m_file, m_cycle);
    m_file->StartFormats(m_store.m_sysData.m_general);
    LoadControls();
}

CSetDlgGen::~CSetDlgGen() = default;

void CSetDlgGen::LoadControls() {
    const CGeneralData& general = m_store.m_sysData.m_general;
    m_basic->Load(general);
    m_file->Load(general);
    m_cycle->Load(general);
}

void CSetDlgGen::SaveControls() {
    CGeneralData& general = m_store.m_sysData.m_general;
    m_basic->Save(general);
    m_file->Save(general);
    m_cycle->Save(general);
}

bool CSetDlgGen::Commit() {
    SaveControls();
    // Not written: Cancel still returns to what was last written, and the autostart entry stays
    // with it.
    if (!SaveSettingsFile(m_store)) return false;
    FollowAutorun(m_kept.m_bStartWithWindows, m_store.m_sysData.m_general.m_bStartWithWindows,
                  LoadStringResource(IDS_PRODUCT_TITLE));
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
    // A failed save is told to the user by SaveSettingsFile; the defaults stay on show either way.
    [[maybe_unused]] const bool saved = SaveSettingsFile(m_store);
    LoadControls();
}

void CSetDlgGen::reject() {
    m_store.m_sysData.m_general = m_kept;
    QDialog::reject();
}
