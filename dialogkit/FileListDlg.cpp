/*
 * Lists the files of two folders and renames, removes or opens the topmost selected one. ListFiles
 * stores each file's name and folder as raw bytes in its row, and FullPath joins those bytes
 * whenever an action needs the file. The buttons, double clicks and the shared context menu all
 * lead to the same actions, with a flag that picks the video or the snapshot list. A row is
 * changed or dropped only after the disk operation, so the lists follow the folders without being
 * read again.
 */
#include "dialogkit/FileListDlg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QTreeWidget>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "dialogkit/AppSettingsText.h"
#include "dialogkit/RenameDlg.h"
#include "dialogkit/ShellOpen.h"
#include "platform/app/MessageBox.h"
#include "platform/app/NewFile.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"
#include "ui/toolkit/SkinMenu.h"

namespace fs = std::filesystem;

namespace {
// Pass the extension with its dot; without it, a name such as "myjpg" would match "jpg" as well.
bool HasExtension(const std::string& name, const char* extension) {
    return QString::fromStdString(name).endsWith(extension, Qt::CaseInsensitive);
}

}  // namespace

CFileListDlg::CFileListDlg(std::string videoFolder, std::string snapshotFolder, QWidget* parent)
    : CAnchorDialog(kTemplateId, parent),
      m_videoFolder(std::move(videoFolder)),
      m_snapshotFolder(std::move(snapshotFolder)) {
    resize(720, 400);
    m_videoList = MakeList(kVideoList, 10);
    m_snapList = MakeList(kSnapList, 370);
    struct Push {
        int id;
        const char* text;
        int x;
        bool video;
        void (CFileListDlg::*act)(bool);
    };
    // Each set of buttons stands under its own list: the snapshot column is the video column moved
    // 360 to the right, as 63 becomes 423 and the list at 10 becomes the list at 370.
    const Push pushes[] = {
        {kVideoRename, "Rename", 63, true, &CFileListDlg::OnRename},
        {kVideoRemove, "Remove", 153, true, &CFileListDlg::OnRemove},
        {kVideoView, "View", 243, true, &CFileListDlg::OnView},
        {kSnapRename, "Rename", 423, false, &CFileListDlg::OnRename},
        {kSnapRemove, "Remove", 513, false, &CFileListDlg::OnRemove},
        {kSnapView, "View", 603, false, &CFileListDlg::OnView},
    };
    for (const Push& push : pushes) {
        auto* button = MakeDialogButton(this, push.id, push.text, QRect(push.x, 369, 75, 25));
        // Copied out of the table for the lambda, because `pushes` is local and gone by the time a
        // button is pressed.
        const bool video = push.video;
        auto act = push.act;
        connect(button, &CSkinButtonBase::Command, this, [this, video, act] { (this->*act)(video); });
    }
    Refresh();
    m_menu = new CSkinMenu(this);
    m_menu->AppendItem(kMenuView, " View");
    m_menu->AppendItem(kMenuRename, " Rename");
    m_menu->AppendItem(kMenuDelete, " Delete");
    connect(m_menu, &CSkinMenu::Command, this, &CFileListDlg::OnMenuCommand);
}

CFileListDlg::~CFileListDlg() = default;

QTreeWidget* CFileListDlg::MakeList(int id, int x) {
    auto* list = new QTreeWidget(this);
    SetControlId(list, id);
    list->setGeometry(x, 10, 340, 350);
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setHeaderLabels({"Name", "Size", "Path", "Date"});
    // The name column takes a whole recording's name in the program's font.
    const int nameWidth = std::max(144, list->fontMetrics().horizontalAdvance("16-20261212-101500.avi") + 16);
    // The size column takes the size of a recording of a few gigabytes whole.
    const int sizeWidth = std::max(50, list->fontMetrics().horizontalAdvance("9999999KB") + 16);
    const int widths[] = {nameWidth, sizeWidth, 300, 150};
    for (int c = 0; c < 4; ++c) list->setColumnWidth(c, widths[c]);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    const bool video = id == kVideoList;
    // For a scrolling view the position comes in viewport coordinates, so the viewport maps it;
    // mapping from the list itself would put the menu off by the header's height.
    connect(list, &QWidget::customContextMenuRequested, this, [this, list, video](const QPoint& pos) {
        OnContextMenu(video, list->viewport()->mapToGlobal(pos));
    });
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this, video] { OnView(video); });
    return list;
}

// Kilobytes are rounded down: 1024 gives "1024", 1025 and 2047 both give "1KB", and 1048576 gives
// "1024KB".
std::string CFileListDlg::SizeText(int64_t bytes) {
    if (bytes <= 1024) return std::to_string(bytes);
    return std::to_string(bytes / 1024) + "KB";
}

// Deletes every row first, so row pointers taken before this call must not be used after it.
void CFileListDlg::Refresh() {
    m_videoList->clear();
    m_snapList->clear();
    ListFiles(m_videoFolder, "avi", true);
    ListFiles(m_snapshotFolder, "jpg", false);
}

void CFileListDlg::ListFiles(const std::string& folder, const char* extension, bool video) {
    if (folder.empty()) return;
    // Names are bytes: one that is not valid UTF-8 is shown as best it reads and kept whole for
    // the file operations. Hidden names (a leading dot) are not listed; the extension matches in
    // any case.
    std::error_code error;
    std::vector<std::pair<QString, std::string>> names;
    // With the error argument, a folder that is missing or cannot be opened gives an empty range
    // instead of an exception, and the list stays empty.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // An entry whose kind cannot be read counts as not regular and is passed over.
        std::error_code kindError;
        if (name.starts_with('.') || !entry.is_regular_file(kindError)) continue;
        const QString shown = QString::fromUtf8(name);
        if (shown.endsWith(QString(".") + extension, Qt::CaseInsensitive)) names.emplace_back(shown, name);
    }
    // Sorts by the shown name without regard to case, then by the raw bytes, so names that differ
    // only in case have a fixed order: "b.jpg", "a.jpg", "B.jpg" become "a.jpg", "B.jpg", "b.jpg".
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
        const int order = a.first.compare(b.first, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.second < b.second;
    });
    QTreeWidget* list = List(video);
    // The C locale keeps day and month names English whatever the system's language is.
    const QLocale c = QLocale::c();
    for (const auto& [shown, name] : names) {
        struct stat info {};
        // A file that vanished since the folder was read, or cannot be examined, gets no row.
        if (::stat((folder + "/" + name).c_str(), &info) != 0) continue;
        auto* row = new QTreeWidgetItem(list);
        row->setText(kName, shown);
        // The text may have lost bytes that are not valid UTF-8, so the exact name is kept beside
        // it for FullPath.
        row->setData(kName, Qt::UserRole, QByteArray::fromStdString(name));
        row->setText(kSize, QString::fromStdString(SizeText(info.st_size)));
        row->setText(kPath, QString::fromUtf8(folder));
        row->setData(kPath, Qt::UserRole, QByteArray::fromStdString(folder));
        row->setText(kDate,
                     c.toString(QDateTime::fromSecsSinceEpoch(info.st_mtime).date(), "dddd, MMMM d, yyyy"));
    }
}

// Walks the rows from the top, so with several selected the topmost one is taken, whatever the
// order they were clicked in.
QTreeWidgetItem* CFileListDlg::FirstSelected(bool video) const {
    QTreeWidget* list = List(video);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected()) return list->topLevelItem(i);
    return nullptr;
}

// Built from the stored bytes, not from the shown texts, which may not spell the real name.
std::string CFileListDlg::FullPath(const QTreeWidgetItem* row) {
    return (fs::path(row->data(kPath, Qt::UserRole).toByteArray().toStdString()) /
            row->data(kName, Qt::UserRole).toByteArray().toStdString())
        .string();
}

void CFileListDlg::OnRemove(bool video) {
    QTreeWidgetItem* row = FirstSelected(video);
    if (!row) return;
    const std::string path = FullPath(row);
    if (MessageBox(kSettingsBoxTitle, "Do you want to delete the file " + path + "?", MsgIcon::Question,
                   MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    // A file that is gone already loses its row too; one that stays keeps it.
    if (std::remove(path.c_str()) != 0 && errno != ENOENT) {
        MessageBox(kSettingsBoxTitle, "Failed to delete the file " + path);
        return;
    }
    QTreeWidget* list = List(video);
    // Taken before the delete, which also removes the row from the list and leaves the pointer
    // dangling.
    const int index = list->indexOfTopLevelItem(row);
    delete row;
    // Drops what is left of a multiple selection, so the next action works on the row chosen below
    // and no other.
    list->clearSelection();
    if (list->topLevelItemCount() > 0) {
        // The row above the removed one is selected: removing row 3 selects row 2, and removing
        // row 0 selects the new row 0.
        QTreeWidgetItem* next = list->topLevelItem(std::max(0, index - 1));
        next->setSelected(true);
        list->setCurrentItem(next);
    }
}

void CFileListDlg::OnView(bool video) {
    QTreeWidgetItem* row = FirstSelected(video);
    if (!row) return;
    const std::string name = row->text(kName).toStdString();
    // Either extension is accepted in both lists; a row with any other extension does nothing.
    if (HasExtension(name, ".jpg") || HasExtension(name, ".avi")) ShellOpenOrTell(FullPath(row));
}

void CFileListDlg::OnRename(bool video) {
    QTreeWidgetItem* row = FirstSelected(video);
    if (!row) return;
    // At most one rename dialog is kept: an earlier one still open is discarded before the new one
    // takes its place.
    if (m_rename) m_rename->deleteLater();
    // Modal without a nested loop: the page stays alive under it whatever its owner does.
    auto* dlg = new CRenameDlg(row->text(kName).toStdString(), row->text(kPath).toStdString(),
                               row->text(kSize).toStdString(), row->text(kDate).toStdString(), this);
    m_rename = dlg;
    // Guarded because the dialog's result comes later, from the event loop; the pointer reads as
    // null if the list has been destroyed by then.
    QPointer<QTreeWidget> list = List(video);
    const int index = list->indexOfTopLevelItem(row);
    connect(dlg, &QDialog::finished, this, [this, dlg, list, index, video](int result) {
        // Deleted later, not here: this runs inside the dialog's own signal, and NewName() is
        // still read below.
        dlg->deleteLater();
        if (result != QDialog::Accepted || !list) return;
        // The row is looked up again: a removal meanwhile may have taken it.
        QTreeWidgetItem* row = list->topLevelItem(index);
        // topLevelItem returns null for an index past the end, which happens when the list has
        // become shorter.
        if (row) RenameRow(video, row, dlg->NewName());
    });
    dlg->open();
}

bool CFileListDlg::RenameRow(bool, QTreeWidgetItem* row, const std::string& newName) {
    const std::string from = FullPath(row);
    const std::string to =
        (fs::path(row->data(kPath, Qt::UserRole).toByteArray().toStdString()) / newName).string();
    // The name is checked first, so a refused one never reaches the disk. The check matters
    // because joining paths drops the folder when the right side is absolute: "/a" joined with
    // "/b/c.avi" is "/b/c.avi".
    if (!CRenameDlg::IsPlainFileName(newName) || !RenameNoReplace(from, to)) {
        MessageBox(kSettingsBoxTitle, "Failed to rename the file name from " + from + " to " + to +
                                          ".Please check whether you already have the same name file.");
        return false;
    }
    // Text and stored bytes change together, and only after the file was renamed, so FullPath
    // keeps naming a real file. The row stays at its place; the order is renewed only by Refresh.
    row->setText(kName, QString::fromStdString(newName));
    row->setData(kName, Qt::UserRole, QByteArray::fromStdString(newName));
    return true;
}

void CFileListDlg::OnContextMenu(bool video, const QPoint& globalPos) {
    // Both lists share one menu, and its command carries only a number, so the list it was opened
    // on is remembered here for OnMenuCommand.
    m_listKey.assign(1, video ? 'v' : 's');  // a literal's copy here trips a false -Wrestrict
    if (m_menu->HasMenu()) m_menu->Popup(globalPos);
}

void CFileListDlg::OnMenuCommand(int command) {
    // Until a context menu has been asked for there is no list to act on, so the command is
    // ignored.
    if (m_listKey.empty()) return;
    const bool video = m_listKey == "v";
    switch (command) {
        case kMenuView: {
            QTreeWidgetItem* row = FirstSelected(video);
            // Narrower than OnView: the video list opens only .avi here and the snapshot list only
            // .jpg.
            if (row && HasExtension(row->text(kName).toStdString(), video ? ".avi" : ".jpg"))
                ShellOpenOrTell(FullPath(row));
            break;
        }
        case kMenuRename:
            OnRename(video);
            break;
        case kMenuDelete:
            OnRemove(video);
            break;
        default:
            break;
    }
}
