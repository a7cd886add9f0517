#pragma once
#include "dialogkit/SetDlgGenOf.h"
#include "viewer/GenBasicPage.h"
#include "viewer/GeneralData.h"
#include "viewer/SysDataStore.h"

namespace kelview {

// The viewer's settings: the pages "basic" (start-up, server, rate, compressor), "file" and "cycle"
// behind three tabs, edited in the store's general record. Apply and OK check the basic page (a
// refusal is told and changes nothing), take the pages into the record, follow the
// start-with-Windows switch with the autostart entry and write SysData.dat; Default puts the
// defaults in and writes them; Cancel puts back the record as it was at opening or at the last
// Apply. UI thread.
class CSetDlgGen : public CSetDlgGenOf<CSysDataStore, CGeneralData, CGenBasicPage> {
    Q_OBJECT
public:
    static constexpr int kSkinId = 976;

    explicit CSetDlgGen(CSysDataStore& store, QWidget* parent = nullptr);

    // False when the basic page refused its values or the file could not be written.
    bool OnApply();
    void OnDefault() override;
    void OnOK() override;

private:
    void ApplyPressed() override { OnApply(); }
    void LoadControls();
    void SaveControls();
};

}  // namespace kelview
