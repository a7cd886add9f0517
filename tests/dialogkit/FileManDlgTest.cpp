/*
 * Drives the file manager dialog as a user would, by selecting rows and clicking buttons, and
 * checks the lists, the message boxes and the files on disk after each step. Tests write their
 * files first, then build the dialog, whose constructor fills the video and snapshot lists from
 * the two folders. The base fixture stands in for the user and the desktop: answer is the reply
 * given to a question, boxes collects the message texts and opened the paths handed to a viewer.
 * Most checks pair a row with its file, since the two must change together or not at all.
 */
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "dialogkit/FileListDlg.h"
#include "dialogkit/FileManDlg.h"
#include "dialogkit/RenameDlg.h"
#include "dialogkit/ShellOpen.h"
#include "tests/dialogkit/SettingsTestKit.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinButtonBase.h"
#include "ui/toolkit/SkinMenu.h"

namespace fs = std::filesystem;

namespace {

class FileManDlg : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        fs::create_directories(Video());
        fs::create_directories(Snaps());
    }
    std::string Video() const { return Path("Video Out"); }
    std::string Snaps() const { return Path("snaps"); }
    // Only the size matters to the lists, so the content is filler.
    static void Write(const std::string& path, size_t bytes) {
        std::ofstream(path) << std::string(bytes, 'x');
    }
    // Calling this a second time builds a new dialog with freshly read lists and destroys the one
    // before, so pointers to its page or rows must not be kept across the call.
    void Open() {
        dlg = std::make_unique<CFileManDlg>(Video(), Snaps());
        dlg->open();
    }
    CFileListDlg* Page() { return dlg->Page(); }
    QTreeWidget* List(bool video) { return Page()->List(video); }
    std::vector<std::string> Names(bool video) {
        std::vector<std::string> names;
        for (int i = 0; i < List(video)->topLevelItemCount(); ++i)
            names.push_back(List(video)->topLevelItem(i)->text(0).toStdString());
        return names;
    }
    // Replaces the selection instead of adding to it. Each row must exist, because topLevelItem
    // returns null for one out of range and the call on it would crash.
    void Select(bool video, std::initializer_list<int> rows) {
        List(video)->clearSelection();
        for (int r : rows) List(video)->topLevelItem(r)->setSelected(true);
    }
    // The click is handled before this returns, so a test can look at the outcome on the next
    // line.
    void Press(int id) { QTest::mouseClick(FindControl<CSkinButtonBase>(Page(), id), Qt::LeftButton); }

    std::unique_ptr<CFileManDlg> dlg;
};

TEST_F(FileManDlg, ListsVideosAndSnapshotsWithTheirSizes) {
    Write(Video() + "/a.avi", 1024);
    Write(Video() + "/b.avi", 1025);
    // An upper-case extension is listed too, and the expected order ignores case: sorting by bytes
    // would put "C.AVI" ahead of "a.avi". The hidden file and the text file must not appear.
    Write(Video() + "/C.AVI", 2047);
    Write(Video() + "/.hidden.avi", 10);
    Write(Video() + "/notes.txt", 10);
    Write(Snaps() + "/x.jpg", 0);
    Write(Snaps() + "/Y.JPG", 5000);
    Open();
    EXPECT_EQ(dlg->windowTitle(), "File Manager");
    ASSERT_EQ(Names(true), (std::vector<std::string>{"a.avi", "b.avi", "C.AVI"}));
    struct Row {
        int row;
        const char* size;
    };
    // Up to 1024 the size is shown in bytes; above that it is divided by 1024 and rounded down, so
    // 1025 and 2047 both read "1KB" and 5000 reads "4KB".
    for (const Row& r : {Row{0, "1024"}, Row{1, "1KB"}, Row{2, "1KB"}}) {
        QTreeWidgetItem* item = List(true)->topLevelItem(r.row);
        EXPECT_EQ(item->text(1), r.size) << r.row;
        EXPECT_EQ(item->text(2).toStdString(), Video());  // the folder keeps its case
        EXPECT_FALSE(item->text(3).isEmpty());
    }
    EXPECT_EQ(Names(false), (std::vector<std::string>{"x.jpg", "Y.JPG"}));
    EXPECT_EQ(List(false)->topLevelItem(1)->text(1), "4KB");
    EXPECT_EQ(List(true)->headerItem()->text(3), "Date");
}

TEST_F(FileManDlg, SizesPastFourGigabytesAreNotTruncated) {
    struct Row {
        int64_t bytes;
        const char* text;
    };
    // 5 << 30 is 5368709120 bytes, and divided by 1024 that gives 5242880. Cut to 32 bits it would
    // be 1073741824 bytes and read "1048576KB".
    const Row rows[] = {{0, "0"}, {1024, "1024"}, {2047, "1KB"}, {int64_t(5) << 30, "5242880KB"}};
    for (const Row& row : rows) EXPECT_EQ(CFileListDlg::SizeText(row.bytes), row.text);
    EXPECT_NE(dir.filePath("missing"), "");
    dlg = std::make_unique<CFileManDlg>(Path("missing"), "");  // missing folders list nothing
    EXPECT_EQ(dlg->Page()->List(true)->topLevelItemCount(), 0);
}

TEST_F(FileManDlg, RemoveAsksThenDeletesTheFirstSelectedRowOnly) {
    for (const char* name : {"a.avi", "b.avi", "c.avi"}) Write(Video() + "/" + name, 1);
    Write(Snaps() + "/x.jpg", 1);
    Open();
    answer = MsgAnswer::No;
    // Two rows are selected, but only the upper one, b.avi, is asked about and later deleted.
    Select(true, {1, 2});
    Press(CFileListDlg::kVideoRemove);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Quarvel Webcam Message: Do you want to delete the file " + Video() + "/b.avi?");
    EXPECT_TRUE(fs::exists(Video() + "/b.avi"));
    EXPECT_EQ(Names(true).size(), 3u);

    answer = MsgAnswer::Yes;
    // Nothing is selected anew here: the refused question has to leave the selection in place for
    // this press to reach b.avi again.
    Press(CFileListDlg::kVideoRemove);
    EXPECT_FALSE(fs::exists(Video() + "/b.avi"));
    EXPECT_EQ(Names(true), (std::vector<std::string>{"a.avi", "c.avi"}));
    EXPECT_TRUE(List(true)->topLevelItem(0)->isSelected());  // the row before the removed one
    EXPECT_EQ(Names(false).size(), 1u);

    // Removing row 0 leaves no row before it, so the selection moves to the row that takes its
    // place. The next press relies on that and removes c.avi without another Select.
    Select(true, {0});
    Press(CFileListDlg::kVideoRemove);
    EXPECT_TRUE(List(true)->topLevelItem(0)->isSelected());  // the new first row
    Press(CFileListDlg::kVideoRemove);
    EXPECT_TRUE(Names(true).empty());
    EXPECT_TRUE(List(true)->selectedItems().empty());
    const size_t asked = boxes.size();
    Press(CFileListDlg::kVideoRemove);  // nothing selected: nothing asked
    EXPECT_EQ(boxes.size(), asked);
}

TEST_F(FileManDlg, AFileThatCannotBeDeletedKeepsItsRow) {
    fs::create_directories(Snaps() + "/locked");
    Write(Snaps() + "/locked/x.jpg", 1);
    Write(Snaps() + "/gone.jpg", 1);
    // Built but not opened, which is enough for Select and Press, as the constructor has already
    // filled the lists.
    dlg = std::make_unique<CFileManDlg>(Video(), Snaps() + "/locked");
    // Deleting a file needs write permission on its folder, not on the file. Without it the row
    // can still be listed but the removal fails.
    fs::permissions(Snaps() + "/locked", fs::perms::owner_read | fs::perms::owner_exec);
    answer = MsgAnswer::Yes;
    Select(false, {0});
    Press(CFileListDlg::kSnapRemove);
    // Given back before the checks, so that the folder can be cleaned up whether or not they pass.
    fs::permissions(Snaps() + "/locked", fs::perms::owner_all);
    if (::geteuid() != 0) {  // root deletes regardless of the folder's mode
        // back() is the failure message; the question came before it.
        EXPECT_EQ(boxes.back(),
                  "Quarvel Webcam Message: Failed to delete the file " + Snaps() + "/locked/x.jpg");
        EXPECT_EQ(Names(false).size(), 1u);
    }

    // One deleted behind the list's back simply leaves it.
    Open();
    // The row is still in the list while its file is already gone, so the removal finds nothing to
    // delete and must still drop the row.
    fs::remove(Snaps() + "/gone.jpg");
    Select(false, {0});
    Press(CFileListDlg::kSnapRemove);
    EXPECT_EQ(Names(false), (std::vector<std::string>{}));
}

TEST_F(FileManDlg, RenameMovesTheFileButNeverOverAnotherOrOutOfTheFolder) {
    Write(Video() + "/a.avi", 3);
    Write(Video() + "/b.avi", 4);
    Open();
    // Goes through the whole dialog: select, press Rename, type, confirm. A refused name can leave
    // the dialog open, so it is closed here before the next attempt starts.
    auto rename = [&](int row, const std::string& typed) {
        Select(true, {row});
        Press(CFileListDlg::kVideoRename);
        CRenameDlg* r = Page()->RenameDialog();
        EXPECT_NE(r, nullptr);
        if (!r) return;
        FindControl<QLineEdit>(r, CRenameDlg::kNewName)->setText(QString::fromStdString(typed));
        QTest::mouseClick(FindControl<QPushButton>(r, 1), Qt::LeftButton);
        if (r->isVisible()) r->reject();
    };
    struct Row {
        const char* typed;
        const char* box;  // "" when none
    };
    // The first five names are turned down by their form alone; the backslash counts as a folder
    // separator although Linux allows it in file names. The last one is well formed but taken, so
    // its message comes from the failed rename.
    const Row refused[] = {
        {"a.avi", "Sorry, the new name should be different from the old name."},
        {"../a.avi", "Sorry, the new name must be a file name without a folder."},
        {"..", "Sorry, the new name must be a file name without a folder."},
        {"", "Sorry, the new name must be a file name without a folder."},
        {"sub\\a.avi", "Sorry, the new name must be a file name without a folder."},
        {"b.avi",
         "Failed to rename the file name from VIDEO/a.avi to VIDEO/b.avi.Please check whether you "
         "already have the same name file."},
    };
    for (const Row& row : refused) {
        SCOPED_TRACE(row.typed);
        boxes.clear();
        rename(0, row.typed);
        ASSERT_EQ(boxes.size(), 1u);
        QString box = QString::fromStdString(std::string("Quarvel Webcam Message: ") + row.box);
        // The folder is known only at run time, so the table writes VIDEO where its path belongs.
        box.replace("VIDEO", QString::fromStdString(Video()));
        EXPECT_EQ(boxes[0], box.toStdString());
        EXPECT_EQ(Names(true), (std::vector<std::string>{"a.avi", "b.avi"}));
    }
    // a.avi has 3 bytes and b.avi 4, so the size tells which of them now bears the name.
    EXPECT_EQ(fs::file_size(Video() + "/b.avi"), 4u);  // not replaced

    boxes.clear();
    rename(0, "renamed.avi");
    EXPECT_TRUE(boxes.empty());
    // The renamed row stays in place, although sorting would put it after b.avi. Rows are not
    // reordered by a rename.
    EXPECT_EQ(Names(true), (std::vector<std::string>{"renamed.avi", "b.avi"}));
    EXPECT_EQ(fs::file_size(Video() + "/renamed.avi"), 3u);
    EXPECT_FALSE(fs::exists(Video() + "/a.avi"));
}

TEST_F(FileManDlg, RenameDialogShowsTheRowAndOffersTheNameForEditing) {
    CRenameDlg r("clip.avi", "/v", "3KB", "Monday", nullptr);
    EXPECT_EQ(r.windowTitle(), "Rename Dialog");
    struct Row {
        int id;
        const char* text;
        bool readOnly;
    };
    for (const Row& row : {Row{1777, "clip.avi", true}, Row{1778, "/v", true}, Row{1779, "3KB", true},
                           Row{1780, "Monday", true}, Row{1781, "clip.avi", false}}) {
        auto* edit = FindControl<QLineEdit>(&r, row.id);
        EXPECT_EQ(edit->text(), row.text) << row.id;
        EXPECT_EQ(edit->isReadOnly(), row.readOnly) << row.id;
    }
    // The name has 8 characters and the first 7 are selected, which is what the typing test below
    // builds on.
    EXPECT_EQ(FindControl<QLineEdit>(&r, 1781)->selectedText(), "clip.av");
}

// Typing replaces all of the name but its last character.
TEST_F(FileManDlg, TypingANewNameKeepsOnlyTheLastCharacter) {
    struct Row {
        const char* name;
        const char* typed;
    };
    // For "a.b.jpg" the selection is "a.b.jp", so typing leaves the "g" and gives "back-door.avg".
    // For "x" nothing is selected, and the text lands in front of it.
    for (const Row& row : {Row{"front-door.avi", "back-door.avi"}, Row{"a.b.jpg", "back-door.avg"},
                           Row{"noext", "back-door.avt"}, Row{"x", "back-door.avx"}}) {
        CRenameDlg r(row.name, "/v", "3KB", "Monday", nullptr);
        auto* edit = FindControl<QLineEdit>(&r, 1781);
        QTest::keyClicks(edit, "back-door.av");
        EXPECT_EQ(edit->text(), row.typed) << row.name;
    }
}

// The size of a large recording reads whole in its column, not cut to "5120...".
TEST_F(FileManDlg, ALargeFilesSizeFitsItsColumn) {
    for (const int64_t mb : {50, 700, 4000}) {
        const std::string name = Video() + "/" + std::to_string(mb) + ".avi";
        // resize_file works only on a file that exists, so an empty one is created first.
        std::ofstream(name).close();
        fs::resize_file(name, static_cast<uintmax_t>(mb) << 20);  // sparse: no disk used
    }
    Open();
    QTreeWidget* list = List(true);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    for (int r = 0; r < 3; ++r) {
        const QString size = list->topLevelItem(r)->text(1);
        // Measured in the list's own font, so the check holds whichever font is in use; 8 more
        // pixels are required beside the text.
        EXPECT_LE(list->fontMetrics().horizontalAdvance(size) + 8, list->header()->sectionSize(1))
            << size.toStdString();
    }
    // Names are ordered as text, not as numbers, so the 50 MB file is row 1: 50 * 1024 gives the
    // 51200KB checked next.
    EXPECT_EQ(Names(true), (std::vector<std::string>{"4000.avi", "50.avi", "700.avi"}));
    EXPECT_EQ(list->topLevelItem(1)->text(1), "51200KB");
}

// A name that is not valid UTF-8 is listed, and every operation reaches the file by its own bytes.
TEST_F(FileManDlg, ANameThatIsNotUtf8IsListedViewedRenamedAndRemoved) {
    // In UTF-8 the byte E9 must be followed by continuation bytes, and FF and FE never occur.
    // Decoding such names to text loses the bytes, so a path rebuilt from the shown text would not
    // find the file.
    const std::string latin1 = "caf\xe9.avi", other = "\xff\xfe.avi";
    Write(Video() + "/" + latin1, 10);
    Write(Video() + "/" + other, 10);
    Write(Video() + "/plain.avi", 10);
    Open();
    ASSERT_EQ(List(true)->topLevelItemCount(), 3);
    // Where such a name sorts is left open, so the row is looked up by the part that decodes
    // cleanly.
    int row = -1;
    for (int r = 0; r < 3; ++r)
        if (List(true)->topLevelItem(r)->text(0).startsWith("caf")) row = r;
    ASSERT_NE(row, -1);
    EXPECT_EQ(List(true)->topLevelItem(row)->text(1), "10");
    Select(true, {row});
    Press(CFileListDlg::kVideoView);
    EXPECT_EQ(opened, std::vector<std::string>{Video() + "/" + latin1});
    // Called directly, without the rename dialog; it still has to find the old file by its bytes.
    ASSERT_TRUE(Page()->RenameRow(true, List(true)->topLevelItem(row), "cafe.avi"));
    EXPECT_TRUE(fs::exists(Video() + "/cafe.avi"));
    EXPECT_FALSE(fs::exists(Video() + "/" + latin1));
    answer = MsgAnswer::Yes;
    // The third name cannot be compared as text, so its row is found as the one that is neither of
    // the two readable names.
    for (int r = 0; r < List(true)->topLevelItemCount(); ++r)
        if (List(true)->topLevelItem(r)->text(0) != "plain.avi" &&
            List(true)->topLevelItem(r)->text(0) != "cafe.avi")
            row = r;
    Select(true, {row});
    Press(CFileListDlg::kVideoRemove);
    EXPECT_FALSE(fs::exists(Video() + "/" + other));
    EXPECT_EQ(Names(true).size(), 2u);
}

// A file no program opens is told, not silently dropped.
TEST_F(FileManDlg, AFileNoProgramOpensIsLoggedAndTold) {
    Write(Video() + "/a.avi", 1);
    std::vector<std::string> logged;
    SetShellOpenLog([&](const std::string& line) { logged.push_back(line); });
    // Plays a desktop on which nothing can open the file.
    SetShellOpenerForTest([](const std::string&, bool) { return false; });
    Open();
    Select(true, {0});
    Press(CFileListDlg::kVideoView);
    // The log function holds a reference to the local vector, so it has to be taken out before the
    // test returns.
    SetShellOpenLog(nullptr);
    const std::string text = "Failed to open the file " + Video() + "/a.avi.";
    EXPECT_EQ(logged, std::vector<std::string>{text});
    EXPECT_EQ(boxes, std::vector<std::string>{"Quarvel Webcam Message: " + text +
                                              " No program on this computer opens it."});
}

TEST_F(FileManDlg, ViewOpensListedFilesAndTheMenuActsOnItsList) {
    Write(Video() + "/a.avi", 1);
    Write(Snaps() + "/x.jpg", 1);
    Write(Snaps() + "/Y.JPG", 1);
    Open();
    Press(CFileListDlg::kVideoView);  // nothing selected
    EXPECT_TRUE(opened.empty());
    Select(true, {0});
    Press(CFileListDlg::kVideoView);
    Select(false, {1});
    // Sent as a signal instead of a real double click; it has to open the row it names, here row 1
    // of the snapshots.
    emit List(false)->itemDoubleClicked(List(false)->topLevelItem(1), 0);
    EXPECT_EQ(opened, (std::vector<std::string>{Video() + "/a.avi", Snaps() + "/Y.JPG"}));

    opened.clear();
    EXPECT_EQ(Page()->ContextMenu()->TextOf(CFileListDlg::kMenuDelete), " Delete");
    // Opening the menu records which list it belongs to, and the commands below act on that list
    // even after the menu is hidden.
    Page()->OnContextMenu(false, QPoint(10, 10));
    EXPECT_EQ(Page()->ListKey(), "s");
    Page()->ContextMenu()->hide();
    // The video row is still selected from before, so a command that went to the wrong list would
    // open or delete a.avi; the last checks would show it.
    Select(false, {0});
    Page()->OnMenuCommand(CFileListDlg::kMenuView);
    answer = MsgAnswer::Yes;
    Page()->OnMenuCommand(CFileListDlg::kMenuDelete);
    EXPECT_EQ(opened, (std::vector<std::string>{Snaps() + "/x.jpg"}));
    EXPECT_EQ(Names(false), (std::vector<std::string>{"Y.JPG"}));
    EXPECT_EQ(Names(true).size(), 1u);
}

}  // namespace
