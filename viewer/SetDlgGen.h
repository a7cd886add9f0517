#pragma once
#include <QDialog>
#include <string>

#include "ui/toolkit/JpegPicture.h"
#include "viewer/GeneralData.h"

class CGenCyclePage;
class CGenFilePage;
class CSkinImageHandButton;
class CSkinStateHandButton;

namespace kelview {

class CGenBasicPage;
class CSysDataStore;

// The viewer's settings (template 388): the pages "basic" (start-up, server, rate, compressor),
// "file" and "cycle" behind three tabs, edited in the store's general record. Apply and OK check the
// basic page (a refusal is told and changes nothing), take the pages into the record, follow the
// start-with-Windows switch with the autostart entry and write SysData.dat; Default puts the defaults
// in and writes them; Cancel puts back the record as it was at opening or at the last Apply. UI thread.
class CSetDlgGen : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 388;
    static constexpr int kSkinId = 976;
    enum ControlIdNumber {
        kTabBasic = 1360,
        kTabCycle = 1361,
        kTabFile = 1362,
        kApply = 1363,
        kDefault = 1364,
        kPageFrame = 1365,
        kOk = 1,
        kCancel = 2,
    };

    explicit CSetDlgGen(CSysDataStore& store, QWidget* parent = nullptr);
    ~CSetDlgGen() override;

    const std::string& TabKey() const { return m_tabKey; }
    CGenBasicPage* BasicPage() const { return m_basic; }
    CGenFilePage* FilePage() const { return m_file; }
    CGenCyclePage* CyclePage() const { return m_cycle; }

    void SelectTab(const std::string& key);
    // False when the basic page refused its values or the file could not be written.
    bool OnApply();
    void OnDefault();
    void OnOK();
    void reject() override;  // Cancel and the close box

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void CreatePages();
    void LoadControls();
    void SaveControls();
    void UpdateAutorun();
    void SwitchPage();
    void UpdateTabStates();
    void OnPageChanged();

    CSysDataStore& m_store;
    std::string m_tabKey = "basic";
    CGeneralData m_kept;
    CGenBasicPage* m_basic = nullptr;
    CGenFilePage* m_file = nullptr;
    CGenCyclePage* m_cycle = nullptr;
    CSkinStateHandButton* m_tabs[3] = {};  // basic, file, cycle
    CSkinImageHandButton* m_apply = nullptr;
    QRect m_pageFrame;
    CJpegPicture m_skin;
};

}  // namespace kelview
