#pragma once
#include <string>
#include <vector>

#include "ui/toolkit/AnchorDialog.h"

class QTreeWidget;

// The log browser's page (template 776): log lines newest first, split into "Date-Time" and
// "Message", and Browse, which opens the log folder. The lines are those given when it is made.
// UI thread.
class CLogListDlg : public CAnchorDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 776;
    enum ControlIdNumber { kList = 1150, kHiddenList = 1153, kBrowse = 1973, kListFrame = 1985 };

    // `lines` oldest first, each "date time|message" as queued or "date time message" as in the
    // daily file.
    CLogListDlg(const std::vector<std::string>& lines, std::string logFolder, QWidget* parent);

    QTreeWidget* List() const { return m_list; }
    // Puts one line at the top of the list.
    void AddLogRow(const std::string& line);
    void OnBrowse();

private:
    QTreeWidget* m_list = nullptr;
    std::string m_logFolder;
};
