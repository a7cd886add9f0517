#pragma once
#include <string>

#include "dialogkit/SetDlgGenBase.h"
#include "viewer/GeneralData.h"

class CGenCyclePage;
class CGenFilePage;

namespace kelview {

class CGenBasicPage;
class CSysDataStore;

// The viewer's settings: the pages "basic" (start-up, server, rate, compressor), "file" and "cycle"
// behind three tabs, edited in the store's general record. Apply and OK check the basic page (a
// refusal is told and changes nothing), take the pages into the record, follow the
// start-with-Windows switch with the autostart entry and write SysData.dat; Default puts the
// defaults in and writes them; Cancel puts back the record as it was at opening or at the last
// Apply. UI thread.
class CSetDlgGen : public CSetDlgGenBase {
    Q_OBJECT
public:
    static constexpr int kSkinId = 976;

    explicit CSetDlgGen(CSysDataStore& store, QWidget* parent = nullptr);
    ~CSetDlgGen() override;

    CGenBasicPage* BasicPage() const { return m_basic; }
    CGenFilePage* FilePage() const { return m_file; }
    CGenCyclePage* CyclePage() const { return m_cycle; }

    // False when the basic page refused its values or the file could not be written.
    bool OnApply();
    void OnDefault() override;
    void OnOK() override;
    void reject() override;  // Cancel and the close box

private:
    void ApplyPressed() override { OnApply(); }
    void LoadControls();
    void SaveControls();

    CSysDataStore& m_store;
    CGeneralData m_kept;
    CGenBasicPage* m_basic = nullptr;
    CGenFilePage* m_file = nullptr;
    CGenCyclePage* m_cycle = nullptr;
};

}  // namespace kelview
