/*
 * Runs the remote monitoring dialog through its real controls and checks three results: the
 * records in memory, what is saved to disk, and the message boxes shown. Tests put their data into
 * the store first and then call Open(), which builds a new dialog over that same store. Camera
 * tests compare the visible rows with the dialog's working list, which reaches the record through
 * OK. Key tests compare the key file in the test folder with the key in the record, and can put a
 * failing disk under the write. The fixture points the program folder at the test folder before a
 * dialog is built.
 */
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "appsettings/AddRMSelCamDlg.h"
#include "appsettings/RS1125Dlg.h"
#include "appsettings/SecurityKeyFile.h"
#include "tests/dialogkit/SettingsTestKit.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/ScriptedDisk.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinButtonBase.h"

namespace {

class RS1125Dlg : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // The key file goes to the program folder, so this makes it land where KeyPath() and
        // FilesBeside() look.
        qputenv("KELVANE_PROGRAM_DIR", dir.path().toUtf8());
    }
    void TearDown() override {
        // The wrapper and the environment variable live as long as the process, not the fixture,
        // so both are cleared here. Left set, they would hand a later test this one's failing disk
        // or its folder.
        SetKeyFileWrapperForTest(nullptr);
        qunsetenv("KELVANE_PROGRAM_DIR");
        SettingsTest::TearDown();
    }
    // The files whose names start with the key file's, the key file aside: what a write left behind.
    std::vector<std::string> FilesBeside() const {
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path().toStdString())) {
            const std::string name = entry.path().filename().string();
            // One leading dot is dropped for the prefix test, so ".lookwright.key.tmp" is compared
            // as "lookwright.key.tmp". The key file itself is excluded by its full name, so a
            // dotted twin of it would still count as left behind.
            const std::string bare = name.starts_with('.') ? name.substr(1) : name;  // hidden ones too
            if (bare.starts_with(kSecurityKeyFileName) && name != kSecurityKeyFileName) left.push_back(name);
        }
        return left;
    }
    CRemoteMonitorData& Rm() { return store->m_sysData.m_remoteMonitor; }
    CRemoteCtrlData& Ctrl() { return store->m_sysData.m_remoteCtrl; }
    // Cameras are appended in call order, and that order matters: when two share a name, the
    // dialog takes the one appended first.
    void AddCamera(const char* name, const char* kind, const char* device) {
        CCameraData cam;
        cam.m_strName = name;
        cam.m_strType = kind;
        cam.m_strDeviceName = device;
        store->m_sysData.m_cameras.push_back(cam);
    }
    // open() returns at once, so the test goes on while the dialog is up. A repeated call builds a
    // new dialog from the store as it then stands and destroys the previous one, which is how the
    // row loops start again.
    void Open() {
        dlg = std::make_unique<CRS1125Dlg>(*store);
        dlg->open();
    }
    // The default type is enough for what every widget can answer, such as isEnabled(). States
    // like isChecked() or text() need the concrete class.
    template <class T = QWidget>
    T* Control(int id) {
        return FindControl<T>(dlg.get(), id);
    }
    void Press(int id) { QTest::mouseClick(Control<CSkinButtonBase>(id), Qt::LeftButton); }
    QTreeWidget* List() { return Control<QTreeWidget>(CRS1125Dlg::kCameraList); }
    // Joins the two columns with " / ", so the stored "front|webcam|Test Pattern 1" reads "front /
    // webcam|Test Pattern 1": the entry is split at its first bar and the rest stays whole.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            rows.push_back(
                (List()->topLevelItem(i)->text(0) + " / " + List()->topLevelItem(i)->text(1)).toStdString());
        return rows;
    }
    // Picks `name` in the camera chooser that Add opens, and OK.
    void AddByName(const QString& name) {
        dlg->OnAddCamera();
        // A failed assertion returns from this helper alone; the calling test carries on.
        ASSERT_NE(dlg->AddDialog(), nullptr);
        dlg->AddDialog()->Combo()->setEditText(name);
        dlg->AddDialog()->accept();
        // Runs the events left over from closing the chooser before the caller reads the list or
        // opens the chooser again.
        QApplication::processEvents();
    }
    std::string KeyPath() const { return Path(kSecurityKeyFileName); }
    // Copied by length, because a key may contain zero bytes and these would end a C string early.
    std::string KeyBytes(const CRemoteMonitorData& rm) const {
        return std::string(reinterpret_cast<const char*>(rm.m_key), kSecurityKeyBytes);
    }
    std::unique_ptr<CRS1125Dlg> dlg;
};

TEST_F(RS1125Dlg, LoadsBothRecordsAndKeepsTheControlAndReportLoginsReadOnly) {
    Rm().m_bAuthorization = 1;
    Rm().m_strUser = "ann";
    Rm().m_strPassword = "pw";
    Rm().m_bAllowBrowser = 0;
    // A list that is not empty is also what turns on the listed-cameras button checked below. The
    // entry without a bar gets a row with its whole text in the first column and nothing in the
    // second.
    Rm().m_remoteCameras = {"front|webcam|Test Pattern 1", "no bar"};
    Ctrl().m_bCtrlAuth = 1;
    Ctrl().m_strCtrlUser = "ctl";
    Ctrl().m_strReportPassword = "rep";
    Open();
    EXPECT_TRUE(Control<QCheckBox>(CRS1125Dlg::kMonitorAuth)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(CRS1125Dlg::kMonitorUser)->text(), "ann");
    EXPECT_TRUE(Control(CRS1125Dlg::kMonitorUser)->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(CRS1125Dlg::kControlAuth)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(CRS1125Dlg::kControlUser)->text(), "ctl");
    EXPECT_EQ(Control<QLineEdit>(CRS1125Dlg::kReportPassword)->text(), "rep");
    EXPECT_FALSE(Control<QCheckBox>(CRS1125Dlg::kWebBrowser)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(CRS1125Dlg::kRemoteClient)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(CRS1125Dlg::kListedCameras)->isChecked());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"front / webcam|Test Pattern 1", "no bar / "}));
    // These stay disabled although the control log-in is on and its box is checked, so it is not
    // the box that locks them. The monitor user field, by contrast, follows its own box, as the
    // click below shows.
    for (int id : {CRS1125Dlg::kControlAuth, CRS1125Dlg::kControlUser, CRS1125Dlg::kControlPassword,
                   CRS1125Dlg::kReportAuth, CRS1125Dlg::kReportUser, CRS1125Dlg::kReportPassword,
                   CRS1125Dlg::kRemoteClient, CRS1125Dlg::kUseKey, CRS1125Dlg::kCreateKey})
        EXPECT_FALSE(Control(id)->isEnabled()) << id;
    EXPECT_EQ(Control<QLabel>(CRS1125Dlg::kKeyStatus)->text(), "No File Created");

    Control<QCheckBox>(CRS1125Dlg::kMonitorAuth)->click();
    EXPECT_FALSE(Control(CRS1125Dlg::kMonitorUser)->isEnabled());
    Control<QCheckBox>(CRS1125Dlg::kWebBrowser)->click();
    Press(CRS1125Dlg::kOk);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // Reload() reads a separate store, so the checks that follow see what OK wrote and not what is
    // still in memory. The user name is kept although its log-in was switched off.
    auto saved = Reload();
    EXPECT_EQ(saved->m_sysData.m_remoteMonitor.m_bAuthorization, 0);
    EXPECT_EQ(saved->m_sysData.m_remoteMonitor.m_strUser, "ann");
    EXPECT_EQ(saved->m_sysData.m_remoteMonitor.m_bAllowBrowser, 1);
    // The entry without a bar comes back too: loading and saving pass it through unchanged.
    EXPECT_EQ(saved->m_sysData.m_remoteMonitor.m_remoteCameras, Rm().m_remoteCameras);
    EXPECT_EQ(saved->m_sysData.m_remoteCtrl.m_strCtrlUser, "ctl");
    EXPECT_EQ(saved->m_sysData.m_remoteCtrl.m_bCtrlAuth, 1);
}

// Apply and OK refuse a log-in without name or password and change nothing then; Apply alone
// writes no file; Cancel after a refusal leaves the records as they were.
TEST_F(RS1125Dlg, ALoginWithoutNameOrPasswordIsRefusedAndChangesNothing) {
    const char* kRefusal =
        "Quarvel Webcam Message: If you enable authorization for Remote Monitoring,you must fill user name "
        "and "
        "password.";
    // The field press holds the id of the button to click, and taken says whether the record
    // should accept the edits.
    struct Row {
        const char* user;
        const char* password;
        int press;
        bool taken;
    };
    // Each refused row lacks one of the two fields, and the refusals are split between OK and
    // Apply so that both buttons are covered.
    const Row rows[] = {{"ann", "", CRS1125Dlg::kOk, false},
                        {"", "pw", CRS1125Dlg::kApply, false},
                        {"ann", "pw", CRS1125Dlg::kApply, true}};
    for (const Row& row : rows) {
        boxes.clear();
        // A fresh record has authorization 0 and browser access 1, so the two clicks below ask for
        // 1 and 0. A refused row must therefore still show 0 and 1, and the accepted one 1 and 0.
        Rm() = CRemoteMonitorData();
        Open();
        Control<QCheckBox>(CRS1125Dlg::kMonitorAuth)->click();
        Control<QLineEdit>(CRS1125Dlg::kMonitorUser)->setText(row.user);
        Control<QLineEdit>(CRS1125Dlg::kMonitorPassword)->setText(row.password);
        // A change that has nothing to do with the log-in: it shows that a refusal holds back the
        // whole record and not just the user and password.
        Control<QCheckBox>(CRS1125Dlg::kWebBrowser)->click();
        Press(row.press);
        EXPECT_EQ(boxes, row.taken ? std::vector<std::string>{} : std::vector<std::string>{kRefusal});
        EXPECT_EQ(Rm().m_bAuthorization, row.taken ? 1 : 0) << row.user << "/" << row.password;
        EXPECT_EQ(Rm().m_bAllowBrowser, row.taken ? 0 : 1);
        EXPECT_TRUE(dlg->isVisible());
        Press(CRS1125Dlg::kCancel);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(store->m_strFilePath)));
    }
}

TEST_F(RS1125Dlg, AddTakesTheFirstCameraOfTheNameAndRefusesTheSameEntryTwice) {
    AddCamera("yard", "webcam", "Test Pattern 1");
    AddCamera("door", "ipcamera", "");
    // The chooser lists this second "yard" as well, giving three items for three cameras, but the
    // name alone leads to the first one, the webcam.
    AddCamera("yard", "ipcamera", "http://cam");
    Open();
    EXPECT_TRUE(Control<QRadioButton>(CRS1125Dlg::kAllCameras)->isChecked());
    // There is no chooser until OnAddCamera() has been called.
    EXPECT_EQ(dlg->AddDialog(), nullptr);
    dlg->OnAddCamera();
    QComboBox* combo = dlg->AddDialog()->Combo();
    EXPECT_EQ(combo->itemText(0), "door");  // sorted
    EXPECT_EQ(combo->count(), 3);
    dlg->AddDialog()->accept();  // nothing chosen
    EXPECT_EQ(boxes,
              std::vector<std::string>{"Quarvel Webcam Message: Please select one camera name first."});
    EXPECT_TRUE(dlg->AddDialog()->isVisible());
    // The refused accept left the chooser open, so it has to be closed before AddByName() opens it
    // again.
    dlg->AddDialog()->reject();
    QApplication::processEvents();
    boxes.clear();

    AddByName("yard");
    AddByName("nobody");  // accepted by the chooser, then ignored
    AddByName("door");
    // An entry is name, type and device joined by bars. The camera without a device keeps its last
    // bar, which gives "door|ipcamera|".
    EXPECT_EQ(dlg->WorkingList(), (std::vector<std::string>{"yard|webcam|Test Pattern 1", "door|ipcamera|"}));
    AddByName("yard");
    EXPECT_EQ(boxes, std::vector<std::string>{"Quarvel Webcam Message: Failed to insert the new "
                                              "camera.Already have the same one in the list."});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"yard / webcam|Test Pattern 1", "door / ipcamera|"}));

    // "All" stores no list, whatever was added.
    Press(CRS1125Dlg::kOk);
    EXPECT_TRUE(Rm().m_remoteCameras.empty());
}

TEST_F(RS1125Dlg, DeleteRemovesTheFirstSelectedRowAndItsEntry) {
    Rm().m_remoteCameras = {"a|webcam|1", "b|webcam|2", "c|webcam|3"};
    Open();
    dlg->OnDeleteCamera();  // nothing selected
    EXPECT_EQ(dlg->WorkingList().size(), 3u);
    // Two rows are selected but one call removes one entry, the upper "b". The selection is empty
    // afterwards, so "c" would have to be selected again to be deleted.
    List()->topLevelItem(1)->setSelected(true);
    List()->topLevelItem(2)->setSelected(true);
    dlg->OnDeleteCamera();
    EXPECT_EQ(dlg->WorkingList(), (std::vector<std::string>{"a|webcam|1", "c|webcam|3"}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"a / webcam|1", "c / webcam|3"}));
    EXPECT_TRUE(List()->selectedItems().isEmpty());
    // The list was loaded with entries, so the listed-cameras choice is on and OK stores the
    // working list. With "All" chosen it would store none.
    Press(CRS1125Dlg::kOk);
    EXPECT_EQ(Rm().m_remoteCameras, dlg->WorkingList());
}

TEST_F(RS1125Dlg, DefaultResetsTheRecordsAtOnceAndCancelKeepsIt) {
    Rm().m_bAuthorization = 1;
    Rm().m_strUser = "ann";
    Rm().m_strPassword = "pw";
    Rm().m_remoteCameras = {"a|webcam|1"};
    Rm().m_bAllowBrowser = 0;
    Rm().m_bHasKey = 1;
    Rm().m_nPort = 9000;
    Ctrl().m_bReportAuth = 1;
    Ctrl().m_strReportUser = "rep";
    Open();
    Press(CRS1125Dlg::kDefault);
    // Checking after Cancel is the point: the values below would be wrong if Default had changed
    // the controls alone, or if Cancel brought back what was there at opening.
    Press(CRS1125Dlg::kCancel);
    EXPECT_EQ(Rm().m_bAuthorization, 0);
    EXPECT_EQ(Rm().m_strUser, "");
    EXPECT_TRUE(Rm().m_remoteCameras.empty());
    EXPECT_EQ(Rm().m_bAllowBrowser, 1);
    EXPECT_EQ(Rm().m_bHasKey, 0);
    EXPECT_EQ(Rm().m_nPort, 9000);  // not this dialog's
    EXPECT_EQ(Ctrl().m_bReportAuth, 0);
    EXPECT_EQ(Ctrl().m_strReportUser, "");
}

// The key file is "Lookwright-" and the key, 139 bytes; the record holds the key at once. What OK
// stores afterwards follows the key box, which nothing here can change.
TEST_F(RS1125Dlg, CreateKeyWritesTheFileAndTheRecordAndOkFollowsTheKeyBox) {
    struct Row {
        int keyAtOpening;
        int press;
        int flagAfter;
    };
    // Creating a key sets the flag to 1 in all three rows. Cancel leaves it so; OK then writes the
    // key box over it, so a box that was unchecked at opening turns the flag back to 0 while the
    // key itself stays.
    const Row rows[] = {{0, CRS1125Dlg::kCancel, 1}, {1, CRS1125Dlg::kOk, 1}, {0, CRS1125Dlg::kOk, 0}};
    std::string previous;
    for (const Row& row : rows) {
        boxes.clear();
        Rm().m_bHasKey = row.keyAtOpening;
        Open();
        EXPECT_EQ(Control<QCheckBox>(CRS1125Dlg::kUseKey)->isChecked(), row.keyAtOpening == 1);
        dlg->OnCreateKey();
        const std::string file = ReadText(KeyPath());
        // The prefix has 11 characters and the key 128 bytes, which makes 139. The size must be
        // asserted first, because substr(11) throws on a file shorter than that.
        ASSERT_EQ(file.size(), 139u);
        EXPECT_EQ(file.substr(0, 11), "Lookwright-");
        EXPECT_EQ(file.substr(11), KeyBytes(Rm()));
        EXPECT_NE(file, previous) << "a new key each time";
        // Qt reports the rights of the owner and of the current user as separate flags. A file
        // with mode 0600 therefore shows four of them when the test runs as its owner, and any
        // right for group or others would add more.
        EXPECT_EQ(
            QFile::permissions(QString::fromStdString(KeyPath())),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser)
            << "readable by its owner alone";
        previous = file;
        EXPECT_EQ(Rm().m_bHasKey, 1);
        EXPECT_EQ(boxes, std::vector<std::string>{
                             "Quarvel Webcam Message: Create the security key file:" + KeyPath() +
                             " successfully.Copy this file to your remote client "
                             "computer.Your remote client need it."});
        Press(row.press);
        EXPECT_EQ(Rm().m_bHasKey, row.flagAfter);
        EXPECT_EQ(KeyBytes(Rm()), file.substr(11));
        EXPECT_EQ(FilesBeside(), std::vector<std::string>{});
    }
}

// Whatever step of the write fails, the old key file, the key and its flag stay as they were.
TEST_F(RS1125Dlg, AFailedKeyWriteChangesNeitherTheRecordNorTheFile) {
    // The stream is a temporary, so it is closed at the end of this statement and the old text is
    // on disk before the dialog touches the file.
    std::ofstream(KeyPath(), std::ios::binary) << "the old key file";
    Rm().m_bHasKey = 0;
    // The bytes run from 0 to 127, all different, so a partly overwritten or shifted key cannot
    // compare equal.
    for (int i = 0; i < 128; ++i) Rm().m_key[i] = static_cast<uint8_t>(i);
    const std::string keyBefore = KeyBytes(Rm());
    struct Row {
        const char* what;
        bool failOpen, failWrite, failClose;
    };
    const Row rows[] = {
        {"open", true, false, false}, {"write", false, true, false}, {"close", false, false, true}};
    for (const Row& row : rows) {
        boxes.clear();
        // A disk that fills in the middle of the key, or fails the close; the bytes before reach it.
        auto disk = std::make_shared<ScriptedDisk::Disk>();
        // Room for the prefix and 40 of the 128 key bytes: the write starts well and then breaks
        // off inside the key.
        if (row.failWrite) disk->capacity = std::strlen(kSecurityKeyPrefix) + 40;
        disk->closeFails = row.failClose;
        // The wrapper stays installed after this pass ends, so it holds its own copy of the row
        // and a share of the disk. A captured reference could outlive what it points at.
        SetKeyFileWrapperForTest(
            [row, disk](std::unique_ptr<WritableFile> real) -> std::unique_ptr<WritableFile> {
                // A null result stands for a failed open. The real file is destroyed with the
                // parameter, and the check below still expects nothing left beside the key file.
                if (row.failOpen) return nullptr;
                return std::make_unique<ScriptedDisk>(std::move(real), *disk);
            });
        Open();
        dlg->OnCreateKey();
        EXPECT_EQ(boxes,
                  std::vector<std::string>{
                      "Quarvel Webcam Message: Failed to open ,create or write the new security key file:" +
                      KeyPath()})
            << row.what;
        EXPECT_EQ(Rm().m_bHasKey, 0) << row.what;
        EXPECT_EQ(KeyBytes(Rm()), keyBefore) << row.what;
        // Had the bytes gone straight into this file, the write that stops halfway would have
        // destroyed the old text.
        EXPECT_EQ(ReadText(KeyPath()), "the old key file") << row.what;
        EXPECT_EQ(FilesBeside(), std::vector<std::string>{}) << row.what;
    }
}

// Links planted where a temporary key file could go: the key never goes through them, and the
// files they point at stay as they were.
TEST_F(RS1125Dlg, CreateKeyNeverWritesThroughALinkBesideTheKeyFile) {
    const std::string victim = Path("victim.txt");
    std::ofstream(victim) << "not a key";
    // The links lead to an existing file, so a write that followed one would change its text.
    // symlink() returns 0 on success, and a link that was not made would leave its name untested.
    for (const char* name :
         {".lookwright.key.tmp", "lookwright.key.tmp", "lookwright.key.tmp.000000", "lookwright.key.new"})
        ASSERT_EQ(::symlink(victim.c_str(), (dir.path().toStdString() + "/" + name).c_str()), 0) << name;
    boxes.clear();
    Open();
    dlg->OnCreateKey();
    EXPECT_EQ(ReadText(victim), "not a key");
    const std::string file = ReadText(KeyPath());
    ASSERT_EQ(file.size(), 139u);
    EXPECT_EQ(file.substr(11), KeyBytes(Rm()));
    std::vector<std::string> left = FilesBeside();
    // A directory is listed in no particular order, so the names are sorted before comparing. The
    // dot sorts ahead of the letters.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".lookwright.key.tmp", "lookwright.key.new",
                                              "lookwright.key.tmp", "lookwright.key.tmp.000000"}))
        << "the planted links stay, nothing else is left";
}

TEST_F(RS1125Dlg, AFailedSaveIsReportedAndKeepsTheDialogOpenAndTheRecords) {
    // The folder "missing" is not created, so the settings file cannot be written there.
    store->m_strFilePath = Path("missing/SysData.dat");
    Open();
    Control<QCheckBox>(CRS1125Dlg::kWebBrowser)->click();
    Press(CRS1125Dlg::kOk);
    EXPECT_EQ(boxes, std::vector<std::string>{"Quarvel Webcam Message: Failed to save the settings file:" +
                                              store->m_strFilePath});
    EXPECT_TRUE(dlg->isVisible());
    // The click asked for 0, but the record still holds 1: a failed save also takes back the
    // change in memory.
    EXPECT_EQ(Rm().m_bAllowBrowser, 1);
}

}  // namespace
