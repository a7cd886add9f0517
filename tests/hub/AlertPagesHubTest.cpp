// The alert pages' Tests, run from the camera settings dialog against the real hub and real servers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HubFixture.h"
#include "camerasettings/AlertFirePage.h"
#include "camerasettings/AlertTypePage.h"
#include "camerasettings/EmailAlertPage.h"
#include "camerasettings/EventSchedulerPage.h"
#include "camerasettings/FtpAlertPage.h"
#include "camerasettings/SetDlgCamEdit.h"
#include "peers/PythonPeer.h"
#include "peers/SmtpPeer.h"
#include "platform/app/Clock.h"
#include "platform/app/MessageBox.h"
#include "tests/kit/MessageBoxes.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/WaitUntil.h"
#include "ui/hub/HubMessages.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinButtonBase.h"
#include "ui/toolkit/SkinToggleButton.h"

namespace fs = std::filesystem;

namespace {

// Simulated clicks and keystrokes drive the camera dialog's alert, fire-rule and scheduler pages,
// while a running hub with one test camera does the work and local SMTP or FTP peers receive what
// it sends. The base fixture starts the hub, waits for live frames and diverts message boxes into
// `boxes`, from which the mail and FTP page tests read the outcome. Most tests open a page, fill
// its controls by id, press a button and wait, because answers can arrive after the click has
// returned. The clocked tests replace the hub's time and send its ticks by hand, so due minutes
// come without waiting.
const std::string kUser = "cam@example.test";
const std::string kPassword = "s3cret pass";

class AlertPagesHub : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        RecordMessageBoxes(boxes);
        ConfigureTestCameras(1);
        Start();
        // Waits until slot 0's frame data differs from what it held right after Start, so the
        // camera is delivering before a test asks for a snapshot.
        const Frame first = hub->m_deviceFrames.Latest(0);
        ASSERT_TRUE(WaitUntil([&] { return hub->m_deviceFrames.Latest(0).data != first.data; }));
    }
    void TearDown() override {
        // The recorder fills `boxes`, a member of this fixture, so it is unhooked here while that
        // member still exists.
        SetMessageBoxPresenter(nullptr);
        HubFixture::TearDown();
    }
    // The camera dialog on the alert-type tab, showing the page of `key`.
    CAlertPage* OpenPage(const std::string& key) {
        // EXPECT, not ASSERT: gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns a pointer. A missing dialog comes back as nullptr, so callers must
        // check before using the page.
        EXPECT_EQ(hub->SendMessage(UWM_ALERT_TYPE_SETTING, 0, 0), kHubDone);
        QApplication::processEvents();
        dlg = hub->findChild<CSetDlgCamEdit*>();
        if (!dlg) return nullptr;
        auto* tab = static_cast<CAlertTypePage*>(dlg->Page("alerttype"));
        tab->SelectAlertPage(key);
        return tab->AlertPage(key);
    }
    // A failed ASSERT here leaves only this helper, and the calling test goes on. The field is
    // cleared first so the text replaces any stored setting, and it then arrives key by key,
    // passing the field's own input checks as real typing would.
    void Type(QWidget* page, int id, const std::string& text) {
        auto* edit = FindControl<QLineEdit>(page, id);
        ASSERT_NE(edit, nullptr) << id;
        edit->clear();
        QTest::keyClicks(edit, QString::fromStdString(text));
    }
    void Press(QWidget* page, int id) {
        auto* button = FindControl<CSkinButtonBase>(page, id);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Past the end this gives an empty string, so a box that never came shows up as a failed
    // comparison and not as an out-of-range read.
    std::string Box(size_t n) const { return n < boxes.size() ? boxes[n] : std::string(); }

    // Borrowed from the hub's object tree, so it must not be deleted here. It dangles once OK has
    // closed the dialog.
    CSetDlgCamEdit* dlg = nullptr;
    std::vector<std::string> boxes;
};

class EmailPageHub : public AlertPagesHub {
protected:
    // Call this before Fill, which reads the peer's port. `extra` is passed on to the server
    // script and selects how it misbehaves.
    void StartServer(const std::vector<std::string>& extra = {}) {
        peer = peers::StartSmtpPeer(dir / "spool", kUser, kPassword, extra);
        ASSERT_GT(peer->Port(), 0) << "aiosmtpd did not start";
    }
    void TearDown() override {
        // The server stops before the hub does. A test that never started one has a null `peer`,
        // and reset() accepts that.
        peer.reset();
        AlertPagesHub::TearDown();
    }
    // Fills the page as a user would, with `password`.
    void Fill(QWidget* page, const std::string& password) {
        Type(page, CEmailAlertPage::kServer, "127.0.0.1");
        Type(page, CEmailAlertPage::kPort, std::to_string(peer->Port()));
        Type(page, CEmailAlertPage::kSender, kUser);
        Type(page, CEmailAlertPage::kPassword, password);
        Type(page, CEmailAlertPage::kRecipient, "guard@example.test");
        Type(page, CEmailAlertPage::kMessage, "Someone at the door");
        auto* auth = FindControl<QComboBox>(page, CEmailAlertPage::kAuth);
        ASSERT_NE(auth, nullptr);
        // Chosen by position, so reordering the combo's entries would change which login method
        // these tests use.
        auth->setCurrentIndex(3);
    }
    bool Arrived(int n) const { return fs::exists(dir / "spool" / (std::to_string(n) + ".eml")); }
    std::unique_ptr<peers::PythonPeer> peer;
};

TEST_F(EmailPageHub, TheTestMailArrivesWithTheSnapshotAndTheDialogStaysUsableMeanwhile) {
    // With this switch the server marks the mail as spool/1.held and finishes it only once the
    // file `release` exists. The checks in between therefore run while the send is certainly
    // unfinished, however fast the machine is.
    StartServer({"--hold-data", (dir / "release").string()});
    auto* page = static_cast<CEmailAlertPage*>(OpenPage("email"));
    ASSERT_NE(page, nullptr);
    Fill(page, kPassword);
    Press(page, CEmailAlertPage::kTest);
    // The server holds the mail: the page waits without holding the UI thread.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir / "spool" / "1.held"); }));
    EXPECT_TRUE(page->Testing());
    Type(page, CEmailAlertPage::kMessage, "typed while the mail is on its way");
    EXPECT_EQ(FindControl<QLineEdit>(page, CEmailAlertPage::kMessage)->text(),
              "typed while the mail is on its way");
    EXPECT_TRUE(boxes.empty());
    // The temporary stream closes at the end of this statement, so the file exists from here on
    // and the server can let the mail go.
    std::ofstream(dir / "release").put('x');

    ASSERT_TRUE(WaitUntil([&] { return !boxes.empty(); }));
    EXPECT_EQ(Box(0), "Quarvel Webcam Message: Send the email successfully.");
    EXPECT_FALSE(page->Testing());
    ASSERT_TRUE(Arrived(1));
    const std::string shot = hub->m_slotSnapshotFileName[0];
    ASSERT_FALSE(shot.empty());
    const fs::path out = dir / "parsed";
    // The script unpacks the mail into `out`, with attachments under their own file names, so the
    // attached snapshot can be compared byte for byte with the hub's file.
    ASSERT_EQ(peers::RunScript("mail_parse.py", {(dir / "spool" / "1.eml").string(), out.string()}), 0);
    const fs::path attached = out / "attachments" / fs::path(shot).filename();
    ASSERT_TRUE(fs::exists(attached));
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both images into the test log.
    EXPECT_TRUE(ReadText(attached) == ReadText(shot));
}

TEST_F(EmailPageHub, AWrongPasswordShowsTheServersRefusal) {
    StartServer();
    auto* page = OpenPage("email");
    ASSERT_NE(page, nullptr);
    Fill(page, "not the password");
    Press(page, CEmailAlertPage::kTest);
    ASSERT_TRUE(WaitUntil([&] { return !boxes.empty(); }));
    // The login belongs to the connection: a refused one is a connection that failed.
    EXPECT_EQ(boxes,
              std::vector<std::string>{"Quarvel Webcam Message: Cannot connect to the SMTP Email Server!"});
    EXPECT_FALSE(Arrived(1));
}

TEST_F(EmailPageHub, AServerThatStopsAnsweringEndsTheTestWithinTheTimeOut) {
    StartServer({"--stall-data"});
    // Set before the Test button is pressed, and short enough for the stalled send to give up
    // while the last WaitUntil is still waiting. The two checks after the stall marker must run
    // before this time is over, so a much smaller value would make them race.
    hub->SetDeliveryTimeouts(2000, 2000);
    auto* page = static_cast<CEmailAlertPage*>(OpenPage("email"));
    ASSERT_NE(page, nullptr);
    Fill(page, kPassword);
    Press(page, CEmailAlertPage::kTest);
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir / "spool" / "stalled"); }))
        << "the mail never reached the server";
    EXPECT_TRUE(page->Testing());
    EXPECT_TRUE(boxes.empty());
    ASSERT_TRUE(WaitUntil([&] { return !boxes.empty(); }));
    // The connection and login succeeded and only the mail got no answer, so the text differs from
    // the one for a refused password.
    EXPECT_EQ(
        Box(0),
        "Quarvel Webcam Message: Successfully connect to the SMTP Email Server, but the server do not accept "
        "your email setting.Please ensure your input is correct.");
    EXPECT_FALSE(page->Testing()) << "the Test button is back";
}

TEST_F(EmailPageHub, ANonServerIsReportedAsNotReachable) {
    auto* page = OpenPage("email");
    ASSERT_NE(page, nullptr);
    // Fill cannot be used here: it reads peer->Port(), and this test starts no server, so `peer`
    // is null.
    Type(page, CEmailAlertPage::kServer, "127.0.0.1");
    Type(page, CEmailAlertPage::kPort, "1");  // nothing listens there
    Type(page, CEmailAlertPage::kRecipient, "guard@example.test");
    Press(page, CEmailAlertPage::kTest);
    // A failed connection raises two boxes, first the connection's own and then the page's
    // verdict, so waiting for just one could check too early.
    ASSERT_TRUE(WaitUntil([&] { return boxes.size() == 2; }));
    EXPECT_EQ(Box(0), "kelvane: Failed to connect with the SMTP server");
    EXPECT_EQ(Box(1), "Quarvel Webcam Message: Cannot connect to the SMTP Email Server!");
}

TEST_F(AlertPagesHub, TheFtpTestUploadsTheSnapshot) {
    const fs::path root = dir / "ftproot";
    fs::create_directories(root);
    peers::PythonPeer ftp("ftp_peer.py", {"--root", root.string(), "--user", "up", "--password", "pw"});
    ASSERT_GT(ftp.Port(), 0) << "pyftpdlib did not start";
    auto* page = OpenPage("ftp");
    ASSERT_NE(page, nullptr);
    Type(page, CFtpAlertPage::kServer, "127.0.0.1");
    Type(page, CFtpAlertPage::kPort, std::to_string(ftp.Port()));
    Type(page, CFtpAlertPage::kUser, "up");
    Type(page, CFtpAlertPage::kPassword, "pw");
    Press(page, CFtpAlertPage::kTest);
    ASSERT_TRUE(WaitUntil([&] { return !boxes.empty(); }));
    const std::string shot = hub->m_slotSnapshotFileName[0];
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(Box(0), "Quarvel Webcam Message: Test service - FTP upload : snap shot the file" + shot +
                          " successfully.");
    // The upload lands directly in the server's root under the snapshot's bare file name, without
    // its local folders.
    EXPECT_TRUE(ReadText(root / fs::path(shot).filename()) == ReadText(shot));
}

// The e-mail page's video Test while the camera records by hand: that recording is the Test's, under
// its own name and start; nothing is renamed and no second recording begins.
TEST_F(AlertPagesHub, TheVideoMailTestDuringARecordingNamesThatRecordingsFile) {
    std::atomic<int64_t> now{std::time(nullptr)};
    SetClockForTest([&now] { return now.load(); });
    const fs::path videos = hub->m_store.m_sysData.m_general.m_strVideoFolder;
    ASSERT_EQ(hub->SendMessage(UWM_START_RECORD, 0, 0), kHubDone);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(videos)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    // The recording began at the old time. Had the Test started its own, the name would come from
    // a time 7 seconds later, and the text expected below would not match files[0].
    now += 7;  // a fresh name would differ from the running one

    // A copy, so asking for a video attachment leaves the camera's stored settings alone.
    CAlertType video = hub->m_store.m_sysData.m_cameras[0].m_alertType;
    video.m_nAttachType = 1;
    int result = -1;
    std::string text;
    // The callback writes to locals and the checks follow without a wait, so it has to run before
    // this call returns. A `result` still at -1 would mean it never ran.
    hub->TestEmailService(video, 0, "", [&](int r, const std::string& t) {
        result = r;
        text = t;
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(text, "Test service - Send the email with the video file " + files[0].string());
    EXPECT_TRUE(Logged(text));
    EXPECT_EQ(hub->State().slotRecording[0], 1);
    ASSERT_EQ(hub->SendMessage(UWM_STOP_RECORD, 0, 0), kHubDone);
    SetClockForTest({});
    // Listed again after the stop: one unchanged path shows that the file was neither renamed nor
    // joined by a second one.
    std::vector<fs::path> after;
    for (const auto& e : fs::directory_iterator(videos)) after.push_back(e.path());
    EXPECT_EQ(after, files) << "the recording kept its file";
}

TEST_F(AlertPagesHub, ATestOfACameraThatIsNotShownSaysSo) {
    hub->m_store.m_sysData.m_cameras.push_back(hub->m_store.m_sysData.m_cameras[0]);
    hub->m_store.m_sysData.m_cameras[1].m_strName = "cam2";
    hub->m_store.m_sysData.m_cameras[1].m_bEnabled = 0;  // listed, never shown
    // OpenPage sends 0, 0 and so opens the first camera. The second needs its own message, hence
    // the repeated opening steps.
    ASSERT_EQ(hub->SendMessage(UWM_ALERT_TYPE_SETTING, 1, 1), kHubDone);
    QApplication::processEvents();
    dlg = hub->findChild<CSetDlgCamEdit*>();
    ASSERT_NE(dlg, nullptr);
    auto* tab = static_cast<CAlertTypePage*>(dlg->Page("alerttype"));
    for (const char* key : {"snap", "ftp"}) {
        SCOPED_TRACE(key);
        // Without this, Box(0) on the second pass would still be the first page's answer. The
        // refusal comes within the click, so no wait is needed.
        boxes.clear();
        tab->SelectAlertPage(key);
        Press(tab->AlertPage(key), std::string(key) == "snap" ? 1762 : CFtpAlertPage::kTest);
        EXPECT_EQ(Box(0), "Quarvel Webcam Message: The camera is not shown in the current view.");
    }
}

// Global, so the clock lambda captures nothing and stays valid whichever fixture is alive.
std::atomic<int64_t> g_now{0};
constexpr int64_t kTuesday0708 = 1709622490;  // 2024-03-05 07:08:10 UTC

class ClockedTabsHub : public AlertPagesHub {
protected:
    void SetUp() override {
        // Hours and weekdays are judged in local time. Fixing the zone to UTC makes the constant
        // mean Tuesday 07:08 on every machine.
        setenv("TZ", "UTC", 1);
        tzset();
        g_now = kTuesday0708;
        // Installed before the base SetUp, which starts the hub, so the hub sees the fixed time
        // from its first moment.
        SetClockForTest([] { return g_now.load(); });
        AlertPagesHub::SetUp();
    }
    void TearDown() override {
        AlertPagesHub::TearDown();
        SetClockForTest({});
    }
    // Counts over the whole log since the hub started, so the expected values add up: 1, still 1,
    // then 2.
    int PeriodFires() const {
        int n = 0;
        for (const std::string& line : hub->m_store.m_sysData.m_logLines.Lines())
            n += line.find("[Period Fire] cam1") != std::string::npos;
        return n;
    }
    // Sends ten ticks but does not move g_now; tests set the clock themselves. All ten see the
    // same minute, so a count that rises by just 1 also shows that a rule fires once per minute,
    // not once per tick.
    void OneSecond() {
        for (int i = 0; i < 10; ++i) hub->SendMessage(UWM_MOTION_TICK);
    }
};

// A period rule and a checked hour set in the dialog: the rule fires in that hour and not in the next.
TEST_F(ClockedTabsHub, ThePeriodRuleFiresOnlyInACheckedHour) {
    ASSERT_EQ(hub->SendMessage(UWM_ALERT_FIRE_SETTING, 0, 0), kHubDone);
    QApplication::processEvents();
    dlg = hub->findChild<CSetDlgCamEdit*>();
    ASSERT_NE(dlg, nullptr);
    QWidget* page = dlg->Page("alertperiod");
    // Clicks near the left edge, where Press hits the centre: a Qt check box wider than its label
    // ignores clicks on the empty part. Each click toggles, so the result depends on the camera's
    // initial settings.
    const auto click = [&](int id) {
        auto* w = FindControl<QAbstractButton>(page, id);
        ASSERT_NE(w, nullptr) << id;
        QTest::mouseClick(w, Qt::LeftButton, {}, {6, 10});
    };
    click(CAlertFirePage::kMotionOn);  // motion off: only the period acts
    click(CAlertFirePage::kPeriodOn);
    click(1292);  // the period's snapshot
    auto* kind = FindControl<QComboBox>(page, CAlertFirePage::kKind);
    kind->setCurrentIndex(0);  // hourly
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand for the page to react.
    emit kind->activated(0);
    auto* minute = FindControl<QComboBox>(page, CAlertFirePage::kMinute);
    minute->setCurrentIndex(8);
    emit minute->activated(8);
    click(CAlertFirePage::kCheckedHours);
    // Hour boxes are numbered day * 24 + hour with Sunday as day 0, so Tuesday 07:00 is 2 * 24 + 7
    // = 55.
    QTest::mouseClick(FindControl<CSkinToggleButton>(page, CAlertFirePage::HourBoxId(2 * 24 + 7)),
                      Qt::LeftButton);
    Press(dlg, CSetDlgCamEdit::kOk);
    ASSERT_TRUE(WaitUntil([&] { return hub->findChild<CSetDlgCamEdit*>() == nullptr; }));
    const CCameraData& cam = hub->m_store.m_sysData.m_cameras[0];
    ASSERT_EQ(cam.m_bPeriodAlerts, 1);
    ASSERT_EQ(cam.m_bCheckedHoursOnly, 1);

    ASSERT_EQ(hub->SendMessage(UWM_START_ALERT, 0, 0), kHubDone);
    OneSecond();
    EXPECT_EQ(PeriodFires(), 1) << "Tuesday 07:08 is checked";
    // 08:08 has the right minute for the hourly rule, but its box, 56, is unchecked. Only the hour
    // check can hold the rule back here.
    g_now = kTuesday0708 + 3600;
    OneSecond();
    EXPECT_EQ(PeriodFires(), 1) << "Tuesday 08:08 is not";
    // 07:07 lies in the checked hour but is not minute 8, so nothing fires. Seeing another minute
    // lets the rule fire again at 07:08.
    g_now = kTuesday0708 + 7 * 24 * 3600 - 60;  // a minute that re-arms the rule
    OneSecond();
    g_now = kTuesday0708 + 7 * 24 * 3600;
    OneSecond();
    EXPECT_EQ(PeriodFires(), 2) << "the next Tuesday at 07:08 is again";
}

// An event added in the dialog for this minute fires its action once, and is then done.
TEST_F(ClockedTabsHub, AnEventAddedInTheDialogFiresWhenDue) {
    ASSERT_EQ(hub->SendMessage(UWM_EVENT_SCHEDULER_SETTING, 0, 0), kHubDone);
    QApplication::processEvents();
    dlg = hub->findChild<CSetDlgCamEdit*>();
    ASSERT_NE(dlg, nullptr);
    auto* page = static_cast<CEventSchedulerPage*>(dlg->Page("eventscheduler"));
    Press(page, CEventSchedulerPage::kAdd);
    CEventSchDlg* add = page->EventDialog();
    ASSERT_NE(add, nullptr);
    // The pickers start at now: 2024-03-05 07:08.
    EXPECT_EQ(FindControl<QDateEdit>(add, 1340)->date(), QDate(2024, 3, 5));
    EXPECT_EQ(FindControl<QTimeEdit>(add, 1341)->time().toString("HH:mm"), "07:08");
    auto* action = FindControl<QComboBox>(add, CEventSchDlg::kAction);
    // Looked up by its text, so the order of the actions may change without breaking this test.
    action->setCurrentIndex(action->findText("Fire Snapshot Alert"));
    Press(add, 1);
    QApplication::processEvents();
    Press(dlg, CSetDlgCamEdit::kOk);
    ASSERT_TRUE(WaitUntil([&] { return hub->findChild<CSetDlgCamEdit*>() == nullptr; }));
    // A reference into the hub's stored camera, so the check after the ticks sees the updated
    // state without fetching it again.
    const auto& events = hub->m_store.m_sysData.m_cameras[0].m_schedulerEvents;
    ASSERT_EQ(events, std::vector<std::string>{"2024-03-05|07:08|Fire Snapshot Alert|Ready"});
    // No switch was clicked for this: adding the event also turned the scheduler on.
    ASSERT_EQ(hub->m_store.m_sysData.m_cameras[0].m_bSchedulerOn, 1);

    ASSERT_EQ(hub->SendMessage(UWM_START_ALERT, 0, 0), kHubDone);
    // The clock still stands at 07:08, the event's own minute. The first due tick runs the action
    // and turns Ready into End, which keeps the remaining ticks of that minute from firing it
    // again.
    OneSecond();
    EXPECT_FALSE(hub->m_slotSnapshotFileName[0].empty());
    EXPECT_EQ(events, std::vector<std::string>{"2024-03-05|07:08|Fire Snapshot Alert|End"});
}

}  // namespace
