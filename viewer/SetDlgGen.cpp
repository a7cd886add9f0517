/*
 * Runs the viewer's settings dialog on pages of which two know only the shared record. Values for
 * those pages pass through a temporary shared record: copied in, shown or changed by the pages,
 * and copied back after a save. The basic page works on the viewer's record directly. m_edited
 * holds the values being worked on, m_kept those last written.
 */
#include "viewer/SetDlgGen.h"

#include "core/GeneralData.h"
#include "dialogkit/AppSettingsText.h"
#include "dialogkit/GenCyclePage.h"
#include "dialogkit/GenFilePage.h"
#include "platform/app/MessageBox.h"
#include "viewer/SharedGeneralFields.h"
#include "viewer/ViewerSkins.h"
#include "viewer/ViewerTitle.h"

namespace kelview {
namespace {
const CSetDlgGenBase::TabPictures kTabPictures = {
    {983, 985, 983, 984, 984}, {989, 991, 989, 989, 990}, {987, 988, 987, 986, 987}};

// The viewer's pictures stand before the shared ones from the skin of this dialog on.
int ViewerSkin(int id) {
    // Called while the base class's arguments are evaluated, so the skins are registered before
    // the base constructor runs.
    UseViewerSkins();
    return id;
}
}  // namespace

CSetDlgGen::CSetDlgGen(CSysDataStore& store, QWidget* parent)
    : CSetDlgGenOf(store, store.m_sysData.m_General, ViewerSkin(kSkinId), kTabPictures, kViewerTitle,
                   parent) {
    MakePages(new CGenBasicPage(m_edited, PageChanged(), this));
    ::CGeneralData shared;
    CopyToShared(m_edited, shared);
    FilePage()->StartFormats(shared);
    CopyFromShared(shared, m_edited);
    LoadControls();
}

void CSetDlgGen::LoadControls() {
    m_basic->Load(m_edited);
    ::CGeneralData shared;
    CopyToShared(m_edited, shared);
    FilePage()->Load(shared);
    CyclePage()->Load(shared);
}

void CSetDlgGen::SaveControls() {
    m_basic->Save(m_edited);
    ::CGeneralData shared;
    // Filled before the pages save, because the copy back takes every mapped field: one that no
    // page writes would otherwise return with the temporary's default.
    CopyToShared(m_edited, shared);
    FilePage()->Save(shared);
    CyclePage()->Save(shared);
    CopyFromShared(shared, m_edited);
}

bool CSetDlgGen::OnApply() {
    const std::string refusal = m_basic->Check();
    if (!refusal.empty()) {
        SelectTab("basic");
        MessageBox(kSettingsBoxTitle, refusal);
        return false;
    }
    SaveControls();
    // Has to run while m_kept still holds the old switch; after the assignment below both values
    // would be equal and no change could be seen.
    FollowAutorun(m_kept.m_bStartWithWindows, m_edited.m_bStartWithWindows, kViewerTitle);
    // Not written: Cancel still returns to what was last written.
    if (!m_store.SaveOrLoad(1)) {
        MessageBox(kSettingsBoxTitle, "Failed to save the settings file:" + m_store.m_strFilePath);
        return false;
    }
    m_kept = m_edited;
    return true;
}

void CSetDlgGen::OnOK() {
    if (OnApply()) accept();
}

void CSetDlgGen::OnDefault() {
    m_edited = CGeneralData();
    m_store.SaveOrLoad(1);
    LoadControls();
}

}  // namespace kelview
