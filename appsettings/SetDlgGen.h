#pragma once
#include <string>

#include "core/GeneralData.h"
#include "dialogkit/SetDlgGenBase.h"

class CGenBasicPage;
class CGenCyclePage;
class CGenFilePage;
class CSysDataStore;

// The general settings: three pages behind the tabs "basic", "file" and "cycle", edited in the
// settings store's general record. Apply and OK take the pages into the record, follow the
// start-with-Windows switch with the autostart entry and write SysData.dat; Default puts the
// defaults in and writes them; Cancel puts back the record as it was at opening or at the last
// Apply. A failed write is reported and keeps the dialog open. UI thread.
class CSetDlgGen : public CSetDlgGenBase {
    Q_OBJECT
public:
    static constexpr int kSkinId = 450;

    CSetDlgGen(CSysDataStore& store, QWidget* parent = nullptr);
    ~CSetDlgGen() override;

    CGenBasicPage* BasicPage() const { return m_basic; }
    CGenFilePage* FilePage() const { return m_file; }
    CGenCyclePage* CyclePage() const { return m_cycle; }

    void OnApply();
    void OnDefault() override;
    void OnOK() override;
    void reject() override;  // Cancel and the close box

private:
    void ApplyPressed() override { OnApply(); }
    void LoadControls();
    void SaveControls();
    // SaveControls, the autostart entry and the file; the kept copy follows only a written file.
    bool Commit();

    CSysDataStore& m_store;
    CGeneralData m_kept;
    CGenBasicPage* m_basic = nullptr;
    CGenFilePage* m_file = nullptr;
    CGenCyclePage* m_cycle = nullptr;
};
