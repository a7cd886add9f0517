#pragma once
#include <QPointer>
#include <cstdint>
#include <string>

#include "dialogkit/RenameDlg.h"
#include "ui/toolkit/AnchorDialog.h"

class CSkinMenu;
class QTreeWidget;
class QTreeWidgetItem;

// The file manager's page (template 777): the recorded videos and the snapshots of two folders in
// two lists ("Name", "Size", "Path", "Date"), each with Rename, Remove and View, and a context menu
// with the same three. Every action takes the first selected row of its list. The lists are read
// when the page is made; afterwards only its own renames and removals change them. UI thread.
class CFileListDlg : public CAnchorDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 777;
    enum ControlIdNumber {
        kVideoList = 1912,
        kVideoRename = 1910,
        kVideoRemove = 1911,
        kVideoView = 1914,
        kSnapList = 1913,
        kSnapRename = 1092,
        kSnapRemove = 1093,
        kSnapView = 1094,
    };
    enum MenuCommand { kMenuView = 33003, kMenuRename = 33004, kMenuDelete = 33006 };
    enum Column { kName, kSize, kPath, kDate };

    CFileListDlg(std::string videoFolder, std::string snapshotFolder, QWidget* parent);
    ~CFileListDlg() override;

    // "1024" up to 1024 bytes, else whole kilobytes as "1KB".
    static std::string SizeText(int64_t bytes);

    void Refresh();
    QTreeWidget* List(bool video) const { return video ? m_videoList : m_snapList; }
    CSkinMenu* ContextMenu() const { return m_menu; }
    // "v" or "s": the list the context menu was last opened on.
    const std::string& ListKey() const { return m_listKey; }
    // The rename dialog while one is open.
    CRenameDlg* RenameDialog() const { return m_rename; }

    void OnRemove(bool video);
    void OnView(bool video);
    void OnRename(bool video);
    void OnContextMenu(bool video, const QPoint& globalPos);
    void OnMenuCommand(int command);
    // Renames the row's file within its folder, never over another file; false, after telling the
    // user, when that failed.
    bool RenameRow(bool video, QTreeWidgetItem* row, const std::string& newName);

private:
    QTreeWidget* MakeList(int id, int x);
    void ListFiles(const std::string& folder, const char* extension, bool video);
    QTreeWidgetItem* FirstSelected(bool video) const;
    static std::string FullPath(const QTreeWidgetItem* row);

    std::string m_videoFolder, m_snapshotFolder;
    QTreeWidget* m_videoList = nullptr;
    QTreeWidget* m_snapList = nullptr;
    CSkinMenu* m_menu = nullptr;
    std::string m_listKey;
    QPointer<CRenameDlg> m_rename;
};
