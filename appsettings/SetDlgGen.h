#pragma once
#include "appsettings/GenBasicPage.h"
#include "core/GeneralData.h"
#include "core/SysDataStore.h"
#include "dialogkit/SetDlgGenOf.h"

// The general settings: three pages behind the tabs "basic", "file" and "cycle", edited in the
// settings store's general record. Apply and OK take the pages into the record, follow the
// start-with-Windows switch with the autostart entry and write SysData.dat; Default puts the
// defaults in and writes them; Cancel puts back the record as it was at opening or at the last
// Apply. A failed write is reported and keeps the dialog open. UI thread.
class CSetDlgGen : public CSetDlgGenOf<CSysDataStore, CGeneralData, CGenBasicPage> {
    Q_OBJECT
public:
    static constexpr int kSkinId = 450;

    explicit CSetDlgGen(CSysDataStore& store, QWidget* parent = nullptr);

    void OnApply();
    void OnDefault() override;
    void OnOK() override;

private:
    void ApplyPressed() override { OnApply(); }
    void LoadControls();
    void SaveControls();
    // SaveControls, the autostart entry and the file; the kept copy follows only a written file.
    bool Commit();
};
