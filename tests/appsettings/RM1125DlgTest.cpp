/*
 * Checks the remote monitoring dialog and the IP filter dialogs by working their controls and
 * reading the results back. A test fills the CRemoteMonitorData record in the store, Open() builds
 * a dialog from it, clicks and typed text change the controls, and OK or Cancel decides whether
 * the record changes. Reload() is used where the saved file counts and not just the record in
 * memory. The filter list passes through a further copy held by the monitoring dialog. Message box
 * texts collect in boxes, so a test that counts them clears it first.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <array>
#include <cmath>

#include "appsettings/AddIPAddDlg.h"
#include "appsettings/IPFilterDlg.h"
#include "appsettings/RM1125Dlg.h"
#include "tests/dialogkit/SettingsTestKit.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinButtonBase.h"
#include "ui/toolkit/SkinToggleButton.h"

namespace {

class RM1125Dlg : public SettingsTest {
protected:
    CRemoteMonitorData& Rm() { return store->m_sysData.m_remoteMonitor; }
    void AddCameras(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            CCameraData cam;
            cam.m_strName = name;
            store->m_sysData.m_cameras.push_back(cam);
        }
    }
    // Builds a new dialog from the record as it stands now, so data must be set before this call.
    // An earlier dialog is dropped. open() returns at once, which lets the test go on to press
    // buttons; a blocking exec() would not.
    void Open() {
        dlg = std::make_unique<CRM1125Dlg>(*store);
        dlg->open();
    }
    // The default type is enough for checks of enabled state, tool tip or picture; a test that
    // needs more names the widget class.
    template <class T = QWidget>
    T* Control(int id) {
        return FindControl<T>(dlg.get(), id);
    }
    QCheckBox* Box(int i) { return Control<QCheckBox>(CRM1125Dlg::CameraBoxId(i)); }
    CSkinToggleButton* Hour(int day, int hour) {
        return Control<CSkinToggleButton>(CRM1125Dlg::HourButtonId(day, hour));
    }
    // The id is looked up inside the given owner, so a button of the filter dialog is not mistaken
    // for one of the monitoring dialog.
    void Press(QWidget* owner, int id) {
        QTest::mouseClick(FindControl<CSkinButtonBase>(owner, id), Qt::LeftButton);
    }
    void Press(int id) { Press(dlg.get(), id); }
    std::unique_ptr<CRM1125Dlg> dlg;
};

TEST_F(RM1125Dlg, LoadsTheRecordAndOkStoresTheControlsAndWritesTheFile) {
    Rm().m_strHomeDir = "/srv/web";
    Rm().m_nPort = 8100;
    // The radio button id is 1102 plus this value: the stored 4 checks button 1106, and clicking
    // 1108 further down stores 6.
    Rm().m_nRefreshWay = 4;
    Rm().m_nFps = 3;
    Rm().m_bAuthorization = 1;
    Rm().m_strUser = "ann";
    Rm().m_strPassword = "secret";
    Open();
    EXPECT_EQ(dlg->windowTitle(), "Remote Video Monitoring Setting");
    EXPECT_TRUE(Control<QCheckBox>(CRM1125Dlg::kEnable)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(CRM1125Dlg::kHomeDir)->text(), "/srv/web");
    EXPECT_EQ(Control<QLineEdit>(CRM1125Dlg::kPort)->text(), "8100");
    EXPECT_TRUE(Control<QRadioButton>(1106)->isChecked());
    EXPECT_EQ(Control<QComboBox>(CRM1125Dlg::kFps)->currentText(), "3");
    EXPECT_EQ(Control<QLineEdit>(CRM1125Dlg::kUser)->text(), "ann");
    EXPECT_TRUE(Control(CRM1125Dlg::kPassword)->isEnabled());
    EXPECT_EQ(Control(CRM1125Dlg::kIpFilter)->toolTip(),
              "At this time, IP Filter is not used.To use it,click this button.");
    // One cell is pinned by place and by id, so a shift in the grid's layout or in its numbering
    // shows up here.
    EXPECT_EQ(Hour(1, 0)->geometry(), QRect(74, 321, 19, 14));
    EXPECT_EQ(Hour(1, 0)->ControlId(), 2163);

    // The leading blank is deliberate input: the port must still be stored as 9000.
    Control<QLineEdit>(CRM1125Dlg::kPort)->setText(" 9000");
    Control<QRadioButton>(1108)->click();
    // Index 4 is the fifth item, which stores a rate of 5.
    Control<QComboBox>(CRM1125Dlg::kFps)->setCurrentIndex(4);
    Control<QLineEdit>(CRM1125Dlg::kUser)->setText("bob");
    Press(CRM1125Dlg::kOk);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // Reads the saved file into another store, so the checks below prove what was written. The
    // password and home folder were not touched and must survive the save.
    auto reloaded = Reload();
    const CRemoteMonitorData& saved = reloaded->m_sysData.m_remoteMonitor;
    EXPECT_EQ(saved.m_nPort, 9000);
    EXPECT_EQ(saved.m_nRefreshWay, 6);
    EXPECT_EQ(saved.m_nFps, 5);
    EXPECT_EQ(saved.m_strUser, "bob");
    EXPECT_EQ(saved.m_strPassword, "secret");
    EXPECT_EQ(saved.m_strHomeDir, "/srv/web");
}

// The rate box can be typed into: a typed item counts, any other text leaves the stored rate.
TEST_F(RM1125Dlg, ATypedRateCountsOnlyWhenItIsAnItem) {
    const struct {
        const char* typed;
        int stored;
    } cases[] = {{"4", 4}, {"7", 2}, {"two", 2}, {"", 2}};
    for (const auto& c : cases) {
        // Set again in each round, because the OK of the first case stores 4 and would otherwise
        // become the starting value of the next.
        Rm().m_nFps = 2;
        Open();
        auto* box = Control<QComboBox>(CRM1125Dlg::kFps);
        ASSERT_TRUE(box->isEditable());
        // Index 2 stands for rate 3, which no case expects. A dialog that went by the last chosen
        // index instead of the text would store 3 and fail.
        box->setCurrentIndex(2);  // chosen, then typed over
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), c.typed);
        Press(CRM1125Dlg::kOk);
        EXPECT_EQ(Rm().m_nFps, c.stored) << c.typed;
        EXPECT_EQ(box->count(), 5) << "typing adds no item";
    }
}

// A user must tell each cell's day and hour: Sun..Sat beside the rows, 0..23 above the columns, and
// the group headings and the rate note the skin carries.
TEST_F(RM1125Dlg, TheGridIsLabelledAndTheSkinTextsAreShown) {
    // In manual mode the grid is hidden, and the label search below passes over labels that
    // wouldn't be visible.
    Rm().m_bAutoSchedule = 1;
    Open();
    // Finds a label by its exact text among those that show when the dialog does, or returns null.
    // Callers assert on the result before they use its geometry.
    auto labelAt = [&](const QString& text) -> QLabel* {
        for (QLabel* l : dlg->findChildren<QLabel*>())
            if (l->text() == text && l->isVisibleTo(dlg.get())) return l;
        return nullptr;
    };
    const char* days[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    for (int d = 0; d < 7; ++d) {
        QLabel* l = labelAt(days[d]);
        ASSERT_NE(l, nullptr) << days[d];
        // The row label must share the vertical centre of the day's first cell and end to the left
        // of it. geometry() is relative to the parent widget, so this comparison holds only while
        // labels and cells have the same parent.
        const QRect cell = Hour(d, 0)->geometry();
        EXPECT_EQ(l->geometry().center().y(), cell.center().y()) << days[d];
        EXPECT_LT(l->geometry().right(), cell.left()) << days[d];
    }
    for (int h = 0; h < 24; ++h) {
        QLabel* l = labelAt(QString::number(h));
        ASSERT_NE(l, nullptr) << h;
        // The same check turned round: the hour label is centred over the column and ends above
        // Sunday's cell, the top row.
        const QRect cell = Hour(0, h)->geometry();
        EXPECT_EQ(l->geometry().center().x(), cell.center().x()) << h;
        EXPECT_LT(l->geometry().bottom(), cell.top()) << h;
    }
    for (const char* text : {"Basic", "Automatically start and stop the remote video monitoring service",
                             "(Notes:Must be larger than or equal to the browser/client side FPS)"})
        EXPECT_NE(labelAt(text), nullptr) << text;
}

// The plates the dialog gives its switches are what a user sees behind their texts.
TEST_F(RM1125Dlg, TheSwitchesShowTheirPlateColours) {
    Open();
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    const struct {
        int id;
        QColor plate;
    } rows[] = {{CRM1125Dlg::kEnable, QColor(136, 199, 248)},
                {CRM1125Dlg::kAutomatic, QColor(255, 255, 255)},
                {CRM1125Dlg::kAuthorization, QColor(245, 243, 243)}};
    for (const auto& row : rows) {
        // The sample is taken near the right edge at half height, where the plate shows beside the
        // text.
        const QImage look = Control(row.id)->grab().toImage();
        EXPECT_EQ(look.pixelColor(look.width() - 3, look.height() / 2), row.plate) << row.id;
    }
}

// Odd and even hours may differ in shade, but an "off" cell never looks like an "on" one.
TEST_F(RM1125Dlg, AnOffHourNeverLooksOn) {
    Rm().m_bAutoSchedule = 1;
    // Hours 4 and 5 of one day are on, 6 and 7 stay off, which gives an even and an odd cell of
    // each state.
    Rm().m_hourGrid[3][4] = 1;
    Rm().m_hourGrid[3][5] = 1;
    Open();
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    // Averages each colour channel over the whole cell, so that a border or a single odd pixel
    // doesn't decide the result.
    auto mean = [](const QImage& img) {
        double r = 0, g = 0, b = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                r += c.red(), g += c.green(), b += c.blue();
            }
        const double n = img.width() * img.height();
        return std::array<double, 3>{r / n, g / n, b / n};
    };
    // Adds up the differences of the three channels. White (255, 255, 255) against (245, 243, 243)
    // gives 10 + 12 + 12 = 34.
    auto distance = [](std::array<double, 3> a, std::array<double, 3> b) {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    };
    const auto evenOff = mean(Hour(3, 6)->grab().toImage()), oddOff = mean(Hour(3, 7)->grab().toImage());
    const auto evenOn = mean(Hour(3, 4)->grab().toImage()), oddOn = mean(Hour(3, 5)->grab().toImage());
    // The limit is relative to the harmless shade difference between even and odd hours. If the
    // two off cells are 10 apart, every pairing of an on cell with an off cell must be more than
    // 30 apart.
    for (const auto& on : {evenOn, oddOn})
        for (const auto& off : {evenOff, oddOff}) EXPECT_GT(distance(on, off), 3 * distance(evenOff, oddOff));
}

TEST_F(RM1125Dlg, BadValuesAreRefusedAndLeaveTheRecordAsItWas) {
    struct Row {
        const char* home;
        const char* port;
        bool auth;
        const char* user;
        const char* box;
    };
    // Each row breaks one rule. The ports 0 and 65536 lie just outside the range at either end,
    // 80a has a valid start with a letter after it, and the last row turns authorization on with
    // no user name.
    const Row rows[] = {
        {"", "8099", false, "", "Sorry,home dir must be selected.Please click the browse button."},
        {"/w", "0", false, "", "Sorry,the port must be a number from 1 to 65535."},
        {"/w", "65536", false, "", "Sorry,the port must be a number from 1 to 65535."},
        {"/w", "80a", false, "", "Sorry,the port must be a number from 1 to 65535."},
        {"/w", "-80", false, "", "Sorry,the port must be a number from 1 to 65535."},
        {"/w", "8099", true, "",
         "If you enable authorization for Remote Monitoring,you must fill user name and password."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.box);
        Rm().m_strHomeDir = "/before";
        Open();
        Control<QLineEdit>(CRM1125Dlg::kHomeDir)->setText(row.home);
        Control<QLineEdit>(CRM1125Dlg::kPort)->setText(row.port);
        // The record has authorization off, so one click turns it on.
        if (row.auth) Control<QCheckBox>(CRM1125Dlg::kAuthorization)->click();
        // Cleared right before OK so that the count of one covers this press alone. The assert on
        // the size also guards the access to boxes[0].
        boxes.clear();
        Press(CRM1125Dlg::kOk);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], std::string("Quarvel Webcam Message: ") + row.box);
        // A refusal leaves the dialog open for correction, so Cancel has to close it before the
        // record is compared.
        EXPECT_TRUE(dlg->isVisible());
        Press(CRM1125Dlg::kCancel);
        EXPECT_EQ(Rm().m_strHomeDir, "/before");
        // The test never sets a port in the record, so 8099 is the value it started with.
        EXPECT_EQ(Rm().m_nPort, 8099);
        EXPECT_EQ(Rm().m_bAuthorization, 0);
    }
    // None of the refused presses may have written anything: the settings file doesn't exist at
    // all at this point.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(store->m_strFilePath)));

    // A write that fails is reported and changes nothing either.
    store->m_strFilePath = Path("missing/SysData.dat");
    Open();
    // The value is valid, so it passes the checks and the press gets as far as writing, which
    // fails because the folder is missing.
    Control<QLineEdit>(CRM1125Dlg::kPort)->setText("81");
    boxes.clear();
    Press(CRM1125Dlg::kOk);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Quarvel Webcam Message: Failed to save the settings file:" + store->m_strFilePath);
    // After a failed save the record must still hold the old port, or memory and disk would
    // disagree.
    EXPECT_EQ(Rm().m_nPort, 8099);
}

TEST_F(RM1125Dlg, TheHourGridIsKeptInManualModeAndTakenInAutomaticMode) {
    // The automatic schedule is off at this point, so the cell is loaded into a hidden grid. OK
    // must not clear it just because the user couldn't see it.
    Rm().m_hourGrid[2][5] = 1;
    Open();
    EXPECT_FALSE(Hour(2, 5)->isVisible());
    EXPECT_EQ(Hour(2, 5)->State(), 1);  // loaded though hidden
    Press(CRM1125Dlg::kOk);
    EXPECT_EQ(Rm().m_hourGrid[2][5], 1);
    EXPECT_EQ(Rm().m_bAutoSchedule, 0);

    Open();
    Control<QCheckBox>(CRM1125Dlg::kAutomatic)->click();
    EXPECT_TRUE(Hour(2, 5)->isVisible());
    // A click flips a cell: the last one of the grid goes from 0 to 1, and the loaded one at day
    // 2, hour 5 goes from 1 to 0.
    QTest::mouseClick(Hour(6, 23), Qt::LeftButton);
    QTest::mouseClick(Hour(2, 5), Qt::LeftButton);
    Press(CRM1125Dlg::kOk);
    EXPECT_EQ(Rm().m_bAutoSchedule, 1);
    EXPECT_EQ(Rm().m_hourGrid[6][23], 1);
    EXPECT_EQ(Rm().m_hourGrid[2][5], 0);
}

TEST_F(RM1125Dlg, CameraBoxesFollowTheNamesOfTheFirstSixteenCameras) {
    AddCameras({"door", "yard", "door"});
    // Brings the total to 18 cameras, two more than there are boxes, so box 15 shows the sixteenth
    // camera and the last two have no box.
    for (int i = 3; i < 18; ++i) AddCameras({"cam"});
    Rm().m_bAutoSchedule = 1;
    Rm().m_bCheckedCamerasOnly = 1;
    // A stored name is matched by its text, not by its slot: the single "door" checks boxes 0 and
    // 2, as both cameras have that name.
    Rm().m_strScheduleCameras[0] = "door";
    Rm().m_strScheduleCameras[1] = "Yard";  // case matters
    Open();
    EXPECT_TRUE(Control<QRadioButton>(CRM1125Dlg::kCheckedCameras)->isChecked());
    EXPECT_TRUE(Box(0)->isChecked());
    EXPECT_FALSE(Box(1)->isChecked());
    EXPECT_TRUE(Box(2)->isChecked());
    EXPECT_EQ(Box(15)->text(), "cam");
    EXPECT_TRUE(Box(15)->isEnabled());

    // Box 0 is switched off and box 1 on. OK writes one slot for each box, the camera's name if
    // checked and an empty string if not, so "door" now stands in slot 2.
    Box(0)->click();
    Box(1)->click();
    Press(CRM1125Dlg::kOk);
    const auto& names = Rm().m_strScheduleCameras;
    EXPECT_EQ(names[0], "");
    EXPECT_EQ(names[1], "yard");
    EXPECT_EQ(names[2], "door");

    // Boxes without a camera stay disabled; "all cameras" disables the rest.
    store->m_sysData.m_cameras.resize(2);
    Open();
    EXPECT_FALSE(Box(2)->isEnabled());
    // A box with no camera shows its own number, counted from 1.
    EXPECT_EQ(Box(2)->text(), "3");
    Control<QRadioButton>(CRM1125Dlg::kAllCameras)->click();
    EXPECT_FALSE(Box(1)->isEnabled());
}

TEST_F(RM1125Dlg, SwitchesFollowTheStoredChoicesNotTheBoxes) {
    Rm().m_nRefreshWay = 9;  // none shown, kept
    Open();
    // The stored 9 matches none of the six buttons. With none chosen, OK must leave the number
    // alone instead of writing a default.
    for (int id = 1103; id <= 1108; ++id) EXPECT_FALSE(Control<QRadioButton>(id)->isChecked()) << id;
    EXPECT_EQ(Control<QLineEdit>(CRM1125Dlg::kUser)->text(), "");  // authorisation off: empty
    // The click enables the user field at once, but the record still says authorization is off
    // until OK. The check after the service is switched back on relies on that gap: the field is
    // disabled again although the box is checked.
    Control<QCheckBox>(CRM1125Dlg::kAuthorization)->click();
    EXPECT_TRUE(Control(CRM1125Dlg::kUser)->isEnabled());
    // Switching the service off and on again goes by the stored authorisation flag.
    Control<QCheckBox>(CRM1125Dlg::kEnable)->click();
    EXPECT_FALSE(Control(CRM1125Dlg::kPort)->isEnabled());
    // The filter can be edited even while the service is off.
    EXPECT_TRUE(Control(CRM1125Dlg::kIpFilter)->isEnabled());
    Control<QCheckBox>(CRM1125Dlg::kEnable)->click();
    EXPECT_TRUE(Control(CRM1125Dlg::kPort)->isEnabled());
    EXPECT_FALSE(Control(CRM1125Dlg::kUser)->isEnabled());
    // Must be unchecked before OK, since authorization with an empty user name is refused.
    Control<QCheckBox>(CRM1125Dlg::kAuthorization)->click();  // off again
    Press(CRM1125Dlg::kOk);
    EXPECT_EQ(Rm().m_nRefreshWay, 9);
}

TEST_F(RM1125Dlg, TheIpFilterIsEditedOnACopyThatOnlyOkStores) {
    Rm().m_ipFilter = {"1|10.0.0.1"};
    // Cancel has to come first. It leaves one entry in the record, so the OK round starts from the
    // same list; the other way round, the second round would start with two.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        Open();
        Press(CRM1125Dlg::kIpFilter);
        auto* filter = dlg->findChild<CIPFilterDlg*>();
        ASSERT_NE(filter, nullptr);
        ASSERT_EQ(filter->List()->topLevelItemCount(), 1);
        FindControl<QCheckBox>(filter, CIPFilterDlg::kEnable)->click();
        FindControl<QRadioButton>(filter, CIPFilterDlg::kAcceptOnly)->click();
        Press(filter, CIPFilterDlg::kAdd);
        CAddIPAddDlg* add = filter->AddDialog();
        ASSERT_NE(add, nullptr);
        // The two middle fields are left alone and the last is emptied, and all three count as 0,
        // which gives 192.0.0.0.
        add->Field(0)->setText("192");
        add->Field(3)->setText("");
        add->accept();
        Press(filter, CIPFilterDlg::kClose);
        QApplication::processEvents();
        // This is the monitoring dialog's own copy. It holds both entries in either round, and
        // only the checks after the press tell OK from Cancel.
        EXPECT_EQ(dlg->m_ipFilter, (std::vector<std::string>{"1|10.0.0.1", "1|192.0.0.0"}));
        EXPECT_EQ(Control(CRM1125Dlg::kIpFilter)->toolTip(),
                  "At this time, it will only accept the requests from 2 IP addresses.");
        Press(ok ? CRM1125Dlg::kOk : CRM1125Dlg::kCancel);
        EXPECT_EQ(Rm().m_ipFilter.size(), ok ? 2u : 1u);
        EXPECT_EQ(Rm().m_bIpFilterOn, ok ? 1 : 0);
        // Mode 2 is the accept-only choice clicked above; Cancel leaves the stored 1.
        EXPECT_EQ(Rm().m_nIpFilterMode, ok ? 2 : 1);
    }
}

class IPFilterDlg : public SettingsTest {
protected:
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int i = 0; i < dlg->List()->topLevelItemCount(); ++i)
            rows.push_back(dlg->List()->topLevelItem(i)->text(0).toStdString());
        return rows;
    }
    // storedOn goes into the record and decides what can be edited, while on is what the dialog's
    // switch shows. They are separate so that a test can make them differ. The mode starts at 1.
    void Open(int storedOn, int on, std::vector<std::string> list) {
        store->m_sysData.m_remoteMonitor.m_bIpFilterOn = storedOn;
        dlg = std::make_unique<CIPFilterDlg>(*store, on, 1, std::move(list));
        dlg->open();
    }
    std::unique_ptr<CIPFilterDlg> dlg;
};

TEST_F(IPFilterDlg, RowsShowActiveEntriesAndDeleteRemovesTheEntryOfTheRow) {
    Open(1, 1, {"0|1.1.1.1", "1|2.2.2.2", "bad", "|4.4.4.4", "1|3.3.3.3", "1|5.5.5.5"});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"2.2.2.2", "3.3.3.3", "5.5.5.5"}));
    dlg->OnDelete();  // nothing selected
    EXPECT_EQ(dlg->m_list.size(), 6u);
    dlg->List()->topLevelItem(1)->setSelected(true);
    dlg->List()->topLevelItem(2)->setSelected(true);
    dlg->OnDelete();
    EXPECT_EQ(dlg->m_list,
              (std::vector<std::string>{"0|1.1.1.1", "1|2.2.2.2", "bad", "|4.4.4.4", "1|5.5.5.5"}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"2.2.2.2", "5.5.5.5"}));
    EXPECT_TRUE(dlg->List()->topLevelItem(1)->isSelected());
    dlg->OnDelete();
    EXPECT_TRUE(dlg->List()->topLevelItem(0)->isSelected());  // the last was removed
}

// The dialog shows every entry the server enforces, so each can be seen and deleted.
TEST_F(IPFilterDlg, EntriesTheServerEnforcesHaveRows) {
    // The flag is read as a number: 01 equals 1 and is active, while 2 and 1x are not.
    Open(1, 1, {"01|1.2.3.4", "2|5.5.5.5", "1x|6.6.6.6", "1|7.7.7.7"});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1.2.3.4", "7.7.7.7"}));
    // Compares with the record's own rule for active entries, so the rows shown and that rule
    // can't drift apart unnoticed.
    for (const std::string& entry : dlg->m_list)
        EXPECT_EQ(CRemoteMonitorData::ActiveFilterAddress(entry).has_value(),
                  entry == "01|1.2.3.4" || entry == "1|7.7.7.7")
            << entry;
    dlg->List()->topLevelItem(0)->setSelected(true);
    dlg->OnDelete();
    EXPECT_EQ(dlg->m_list, (std::vector<std::string>{"2|5.5.5.5", "1x|6.6.6.6", "1|7.7.7.7"}));
}

// A typed 300 is refused, not turned into 0; blank fields still count as 0.
TEST_F(IPFilterDlg, AnOctetOutsideTheByteRangeIsRefused) {
    struct Row {
        const char* fields[4];
        const char* address;  // nullptr: refused
    };
    // 300 and -1 lie on either side of the range, 255 is its upper end and still allowed, and the
    // blank second field becomes 0.
    const Row rows[] = {{{"10", "300", "0", "1"}, nullptr},
                        {{"10", "-1", "0", "1"}, nullptr},
                        {{"10", "", "255", "1"}, "10.0.255.1"}};
    Open(1, 1, {});
    for (const Row& row : rows) {
        boxes.clear();
        CAddIPAddDlg add;
        add.open();
        for (int i = 0; i < 4; ++i) add.Field(i)->setText(row.fields[i]);
        // Calling accept() directly runs the same check as the button would need; when it refuses,
        // the dialog stays visible and one message is recorded.
        add.accept();
        if (row.address) {
            EXPECT_EQ(add.result(), QDialog::Accepted);
            EXPECT_EQ(add.Address(), row.address);
            EXPECT_TRUE(boxes.empty());
        } else {
            EXPECT_TRUE(add.isVisible()) << row.fields[1];
            EXPECT_EQ(boxes,
                      std::vector<std::string>{"Quarvel Webcam Message: Each part of the IP address must "
                                               "be a number from 0 to 255."});
        }
    }
}

TEST_F(IPFilterDlg, TheStoredSwitchDecidesWhatCanBeEditedAndEscapeKeepsOnlyTheList) {
    // The record says off but the switch passed in says on: the box is checked, yet the controls
    // follow the record until the user clicks the switch.
    Open(0, 1, {});
    EXPECT_TRUE(FindControl<QCheckBox>(dlg.get(), CIPFilterDlg::kEnable)->isChecked());
    EXPECT_FALSE(FindControl(dlg.get(), CIPFilterDlg::kAdd)->isEnabled());
    EXPECT_FALSE(FindControl(dlg.get(), CIPFilterDlg::kDeny)->isEnabled());
    // Two clicks bring the box back to checked, and from then on the controls follow the box.
    FindControl<QCheckBox>(dlg.get(), CIPFilterDlg::kEnable)->click();
    FindControl<QCheckBox>(dlg.get(), CIPFilterDlg::kEnable)->click();
    EXPECT_TRUE(FindControl(dlg.get(), CIPFilterDlg::kAdd)->isEnabled());
    // Accepting an untouched address dialog gives 0.0.0.0. Doing it twice shows that a duplicate
    // is kept and not merged.
    for (int i = 0; i < 2; ++i) {
        dlg->OnAdd();
        dlg->AddDialog()->accept();
        QApplication::processEvents();
    }
    EXPECT_EQ(dlg->m_list, (std::vector<std::string>{"1|0.0.0.0", "1|0.0.0.0"}));
    FindControl<QRadioButton>(dlg.get(), CIPFilterDlg::kAcceptOnly)->click();
    // Leaving by reject() keeps the list, which was changed as entries were added, but drops the
    // accept-only choice, so the mode is still the 1 passed in.
    dlg->reject();
    EXPECT_EQ(dlg->m_nMode, 1);
    EXPECT_EQ(dlg->m_bFilterOn, 1);
    EXPECT_EQ(dlg->windowTitle(), "IP Address Filter");
}

}  // namespace
