#pragma once
#include <QDialog>
#include <QString>
#include <string>

#include "ui/toolkit/JpegPicture.h"

class CAnchorDialog;
class CGenCyclePage;
class CGenFilePage;
class CSkinImageHandButton;
class CSkinStateHandButton;

// What the general settings dialogs of both programs share (template 388): the skin, the tabs
// "basic", "file" and "cycle" with their pages in one frame, the file and cycle pages themselves,
// the Apply, Default, OK and Cancel buttons, and the place in the middle of the desktop. Each
// program's dialog (CSetDlgGenOf) makes its basic page, moves its own record in and out of the
// pages and decides what Apply writes. UI thread.
class CSetDlgGenBase : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 388;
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

    const std::string& TabKey() const { return m_tabKey; }
    CGenFilePage* FilePage() const { return m_file; }
    CGenCyclePage* CyclePage() const { return m_cycle; }
    void SelectTab(const std::string& key);
    virtual void OnDefault() = 0;
    virtual void OnOK() = 0;

    // The pictures of the basic, file and cycle tabs: normal, pressed, hover, selected, and beside
    // the selected one.
    using TabPictures = int[3][5];

protected:
    CSetDlgGenBase(int skinId, const TabPictures& tabPictures, const QString& title, QWidget* parent);

    // Takes the program's basic page, made by the dialog after this base, then makes the file and
    // cycle pages, in that order, and shows them in the page frame by tab.
    void MakePages(CAnchorDialog* basic);
    virtual void ApplyPressed() = 0;
    // A page's value changed: Apply is offered.
    void OnPageChanged();
    // What a page calls when its value changed.
    auto PageChanged() {
        return [this] { OnPageChanged(); };
    }
    // The autostart entry named `title` follows the start-with-Windows switch from `before` to `now`.
    static void FollowAutorun(int before, int now, const std::string& title);

    void paintEvent(QPaintEvent* event) override;

private:
    void SwitchPage();
    void UpdateTabStates();

    std::string m_tabKey = "basic";
    CAnchorDialog* m_pages[3] = {};  // basic, file, cycle
    CGenFilePage* m_file = nullptr;
    CGenCyclePage* m_cycle = nullptr;
    CSkinStateHandButton* m_tabs[3] = {};
    CSkinImageHandButton* m_apply = nullptr;
    QRect m_pageFrame;
    CJpegPicture m_skin;
};
