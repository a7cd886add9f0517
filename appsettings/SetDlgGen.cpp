#include "appsettings/SetDlgGen.h"

#include "dialogkit/GenCyclePage.h"
#include "dialogkit/GenFilePage.h"
#include "dialogkit/SettingsFile.h"
#include "platform/app/StringTable.h"

namespace {
const CSetDlgGenBase::TabPictures kTabPictures = {
    {586, 588, 586, 587, 587}, {592, 594, 592, 592, 593}, {590, 591, 590, 608, 590}};
}  // namespace

CSetDlgGen::CSetDlgGen(CSysDataStore& store, QWidget* parent)
    : CSetDlgGenOf(store, store.m_sysData.m_general, kSkinId, kTabPictures,
                   QString::fromStdString(LoadStringResource(IDS_PRODUCT_TITLE)), parent) {
    MakePages(new CGenBasicPage(PageChanged(), this));
    FilePage()->StartFormats(m_edited);
    LoadControls();
}

void CSetDlgGen::LoadControls() {
    m_basic->Load(m_edited);
    FilePage()->Load(m_edited);
    CyclePage()->Load(m_edited);
}

void CSetDlgGen::SaveControls() {
    m_basic->Save(m_edited);
    FilePage()->Save(m_edited);
    CyclePage()->Save(m_edited);
}

bool CSetDlgGen::Commit() {
    SaveControls();
    // Not written: Cancel still returns to what was last written, and the autostart entry stays
    // with it.
    if (!SaveSettingsFile(m_store)) return false;
    FollowAutorun(m_kept.m_bStartWithWindows, m_edited.m_bStartWithWindows,
                  LoadStringResource(IDS_PRODUCT_TITLE));
    m_kept = m_edited;
    return true;
}

void CSetDlgGen::OnApply() {
    Commit();
}

void CSetDlgGen::OnOK() {
    if (Commit()) accept();
}

void CSetDlgGen::OnDefault() {
    m_edited = CGeneralData();
    // A failed save is told to the user by SaveSettingsFile; the defaults stay on show either way.
    [[maybe_unused]] const bool saved = SaveSettingsFile(m_store);
    LoadControls();
}
