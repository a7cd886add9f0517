/*
 * Turns raw log lines into two-column rows and offers a button that opens the log folder. The
 * constructor builds the list first and then passes each line to AddLogRow, which splits it and
 * inserts it at the top; rows added later take the same path. The folder is kept just for
 * OnBrowse.
 */
#include "appsettings/LogListDlg.h"

#include <QTreeWidget>
#include <algorithm>
#include <regex>

#include "dialogkit/ShellOpen.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"

namespace {
QTreeWidget* MakeList(QWidget* parent, int id, int messageWidth) {
    auto* list = new QTreeWidget(parent);
    SetControlId(list, id);
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setHeaderLabels({"Date-Time", "Message"});
    // Wide enough for a whole stamp in the program's font.
    list->setColumnWidth(0, std::max(105, list->fontMetrics().horizontalAdvance("0000-00-00 00:00:00") + 16));
    list->setColumnWidth(1, messageWidth);
    return list;
}
}  // namespace

CLogListDlg::CLogListDlg(const std::vector<std::string>& lines, std::string logFolder, QWidget* parent)
    : CAnchorDialog(kTemplateId, parent), m_logFolder(std::move(logFolder)) {
    resize(560, 390);
    const QRect frame(10, 10, 530, 380);
    m_list = MakeList(this, kList, 420);
    // A height of 339 from y 10 ends at 349, clear of the Browse button at y 355.
    m_list->setGeometry(frame.x(), frame.y(), frame.width() + 4, frame.height() - 41);
    MakeList(this, kHiddenList, 350)->hide();
    auto* browse = MakeDialogButton(this, kBrowse, "Browse", QRect(105, 355, 76, 24));
    connect(browse, &CSkinButtonBase::Command, this, &CLogListDlg::OnBrowse);
    // Each line goes in at row 0, so the last one given ends up on top.
    for (const std::string& line : lines) AddLogRow(line);
}

void CLogListDlg::AddLogRow(const std::string& line) {
    std::string stamp, message;
    const size_t bar = line.find('|');
    static const std::regex kFileStamp(R"(^(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}) (.*)$)");
    std::smatch m;
    // The first bar splits the line and later ones stay in the message: "10:00|a|b" gives "10:00"
    // and "a|b".
    if (bar != std::string::npos) {
        stamp = line.substr(0, bar);
        message = line.substr(bar + 1);
    } else if (std::regex_match(line, m, kFileStamp)) {
        // The daily file holds the separator as a blank.
        stamp = m[1];
        message = m[2];
    } else {
        message = line;
    }
    auto* row = new QTreeWidgetItem({QString::fromStdString(stamp), QString::fromStdString(message)});
    m_list->insertTopLevelItem(0, row);
}

void CLogListDlg::OnBrowse() {
    ShellOpenOrTell(m_logFolder, true);
}
