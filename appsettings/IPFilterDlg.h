#pragma once
#include <QDialog>
#include <QPointer>
#include <string>
#include <vector>

#include "appsettings/AddIPAddDlg.h"
#include "ui/toolkit/JpegPicture.h"

class CSysDataStore;
class QButtonGroup;
class QCheckBox;
class QTreeWidget;

// "IP Address Filter" (template 1078): the web server's address filter on the working copy of the
// remote video monitoring dialog. Add and Delete change the list at once; the switch and the mode
// are taken only by Close. Rows show the active entries ("1|address"); each row keeps the position
// of its entry, so inactive entries in between are never hit. UI thread.
class CIPFilterDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1078;
    static constexpr int kSkinId = 1080;
    enum ControlIdNumber {
        kEnable = 2263,
        kDeny = 1103,
        kAcceptOnly = 1104,
        kList = 2264,
        kAdd = 2266,
        kDelete = 2267,
        kClose = 2265
    };

    CIPFilterDlg(const CSysDataStore& store, int filterOn, int mode, std::vector<std::string> list,
                 QWidget* parent = nullptr);

    std::vector<std::string> m_list;
    int m_bFilterOn;
    int m_nMode;

    QTreeWidget* List() const { return m_rows; }
    CAddIPAddDlg* AddDialog() const { return m_add; }
    void OnAdd();
    void OnDelete();
    void OnClose();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Fill();
    void SelectRow(int row);
    void EnableEditing(bool on);

    QTreeWidget* m_rows = nullptr;
    std::vector<size_t> m_rowEntry;  // row -> position in m_list
    QCheckBox* m_enable = nullptr;
    QButtonGroup* m_mode = nullptr;
    QPointer<CAddIPAddDlg> m_add;
    CJpegPicture m_skin;
};
