// The viewer pointed at a running kelvane in its settings dialog: Connect brings kelvane's test
// cameras into a 4-camera layout, a pane records an AVI that ffprobe reads, and a snapshot is the
// camera's JPEG.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "apps/ProgramRun.h"
#include "core/SysDataStore.h"
#include "hub/MainDlg.h"
#include "peers/FfProbe.h"
#include "platform/app/ProgramDir.h"
#include "tests/kit/ReadFile.h"
#include "tests/kit/TempFolder.h"
#include "tests/kit/TestPatternCamera.h"
#include "tests/kit/WaitUntil.h"
#include "tests/peers/FreePort.h"
#include "ui/hub/HubMessages.h"
#include "ui/toolkit/ControlId.h"
#include "viewer/GenBasicPage.h"
#include "viewer/MainDlg.h"
#include "viewer/PaneViewBase.h"
#include "viewer/SetDlgGen.h"
#include "viewer/SysDataStore.h"

namespace fs = std::filesystem;

namespace {
// The frames in an AVI file still being recorded: its chunks of video, counted by their tags.
size_t FramesWritten(const std::string& path) {
    const std::string bytes = ReadText(path);
    size_t n = 0;
    // A hit is 00dc or 00db; the check on at + 3 keeps the read of the fourth character inside the
    // data when the recorder has so far written just part of a tag. The index of a finished AVI
    // repeats these tags, so the count suits a file that is still growing.
    for (size_t at = bytes.find("00d"); at != std::string::npos && at + 3 < bytes.size();
         at = bytes.find("00d", at + 1))
        n += bytes[at + 3] == 'c' || bytes[at + 3] == 'b';
    return n;
}
// Runs both programs in one process, each on its own staged folder below root. Which folder is in
// force depends on the variable last named to SetProgramDirVariable, so it must name kelvane while
// kelvane starts and closes, and the viewer in between.
class ViewerKelvanePeer : public ::testing::Test {
protected:
    void SetUp() override {
        root = temp.Path();
        StageProgramFolder(root / "kelvane");
        StageProgramFolder(root / "kelview");
        setenv("KELVANE_PROGRAM_DIR", (root / "kelvane").c_str(), 1);
        setenv("KELVIEW_PROGRAM_DIR", (root / "kelview").c_str(), 1);
        setenv("KELVANE_AUTO_ANSWER", "ok", 1);
        setenv("KELVANE_TEST_CAMERAS", "4", 1);
        port = peers::FreePort();
    }
    void TearDown() override {
        // The viewer closes first, while its own folder is still in force and the server still
        // runs. Then the name is switched back, so that kelvane closes against its own folder.
        // Either pointer may be null when a test stopped early.
        if (viewer) viewer->SendMessage(kelview::UWM_EXIT_APP, 0, 1);
        viewer.reset();
        SetProgramDirVariable("KELVANE_PROGRAM_DIR");
        if (kelvane) kelvane->ExitApp();
        kelvane.reset();
        QApplication::processEvents();
        unsetenv("KELVANE_TEST_CAMERAS");
        unsetenv("KELVANE_AUTO_ANSWER");
    }
    // kelvane with four test-pattern cameras, every one published on `port`; `edit` changes its
    // settings further before it starts.
    void StartKelvane(const std::function<void(CSysData&)>& edit = {}) {
        SetProgramDirVariable("KELVANE_PROGRAM_DIR");
        ::CSysDataStore store((root / "kelvane" / "SysData.dat").string());
        for (int i = 1; i <= 4; ++i) store.m_sysData.m_cameras.push_back(TestPatternCamera(i));
        store.m_sysData.m_general.m_bWelcomeAtStart = 0;
        store.m_sysData.m_remoteMonitor.m_nPort = port;
        store.m_sysData.m_remoteMonitor.m_nFps = 5;
        store.m_sysData.m_remoteMonitor.m_strHomeDir = (root / "kelvane" / "webserver").string();
        // An empty std::function tests false, so the default argument leaves the settings above as
        // they are.
        if (edit) edit(store.m_sysData);
        // Saved before the hub is created, because the hub is handed no settings and finds these
        // in its program folder.
        ASSERT_TRUE(store.SaveOrLoad(true));
        kelvane = std::make_unique<::CMainDlg>();
        ASSERT_TRUE(kelvane->OnInitDialog());
        ASSERT_EQ(kelvane->SendMessage(::UWM_SET_VIEW_MODE, 0, 6), kHubDone);  // four cameras shown
        for (int slot = 0; slot < 4; ++slot)
            ASSERT_EQ(kelvane->SendMessage(::UWM_START_MONITOR, 0, slot), kHubDone);
        // From here on the program folder is the viewer's.
        SetProgramDirVariable("KELVIEW_PROGRAM_DIR");
    }

    TempFolder temp{"kv-peer"};
    fs::path root;
    int port = 0;
    // Declared after temp, so that both windows are destroyed before the folder, as members go in
    // reverse order.
    std::unique_ptr<::CMainDlg> kelvane;
    std::unique_ptr<kelview::CMainDlg> viewer;
};

TEST_F(ViewerKelvanePeer, SetInTheDialogConnectRecordAndSnap) {
    StartKelvane();
    viewer = std::make_unique<kelview::CMainDlg>();
    ASSERT_TRUE(viewer->Start());

    // The server, set as a user does in the settings dialog.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<kelview::CSetDlgGen*>(viewer->OpenDialog());
        ASSERT_NE(dialog, nullptr);
        kelview::CGenBasicPage* page = dialog->BasicPage();
        const char* octets[4] = {"127", "0", "0", "1"};
        for (int i = 0; i < 4; ++i) page->AddressField(i)->setText(octets[i]);
        FindControl<QLineEdit>(page, kelview::CGenBasicPage::kPort)->setText(QString::number(port));
        // Index 4 is the entry for 5 frames a second, the same rate that StartKelvane gives the
        // server.
        FindControl<QComboBox>(page, kelview::CGenBasicPage::kRate)->setCurrentIndex(4);
        FindControl<QAbstractButton>(dialog, kelview::CSetDlgGen::kOk)->click();
    });
    // This call stays in the dialog's event loop until the dialog closes, so the code that fills
    // it in has to be queued beforehand. The zero timer fires inside that loop, when OpenDialog()
    // already returns the dialog.
    viewer->SendMessage(kelview::UWM_VIEWER_SETTINGS, 0, 702);
    ASSERT_EQ(viewer->Store().m_sysData.m_General.m_nServerPort, port);

    viewer->SendMessage(kelview::UWM_CONNECT, 0, 702);
    // The attempt can still be running when the message returns. Waiting for Connecting() to turn
    // false comes first, since a false connected flag alone would not tell a failure from an
    // unfinished attempt.
    ASSERT_TRUE(WaitUntil([&] { return !viewer->Connecting(); }));
    ASSERT_TRUE(viewer->State().connected);
    ASSERT_EQ(viewer->Store().m_sysData.m_vecCameraUrls.size(), 4u);
    ASSERT_EQ(viewer->SendMessage(kelview::UWM_SET_VIEW_MODE, 0, 6), 0);
    kelview::CPaneViewBase* view = viewer->PaneView();
    ASSERT_NE(view, nullptr);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(WaitUntil([&] { return view->HasPicture(view->PaneCell(k)); })) << "pane " << k;

    // Pane buttons have a base id plus the pane index counted from 0. For pane 1, 51476 + 1 starts
    // the recording, 1927 + 1 takes the snapshot and 51492 + 1 stops the recording.
    FindControl<QAbstractButton>(view, 51476 + 1)->click();
    ASSERT_EQ(viewer->State().recording[1], 1);
    const std::string video = viewer->VideoFile(1);
    // Waiting for three frames before the stop is what lets the probe below demand at least three.
    ASSERT_TRUE(WaitUntil([&] { return FramesWritten(video) >= 3; }));
    FindControl<QAbstractButton>(view, 1927 + 1)->click();
    FindControl<QAbstractButton>(view, 51492 + 1)->click();
    ASSERT_EQ(viewer->State().recording[1], 0);

    // Probed after the stop, when the recorder is done with the file. The probe's values are text,
    // so the frame count is converted before it is compared.
    const auto probe = peers::ProbeVideo(video);
    EXPECT_EQ(probe.at("width"), "320");
    EXPECT_EQ(probe.at("height"), "240");
    EXPECT_GE(std::stoi(probe.at("nb_read_frames")), 3) << video;
    // Pane index 1 gives file names that begin with 2-, counting from one. rfind with position 0
    // matches at the start alone, so a name such as 12-x would not count, and the size limit keeps
    // out an empty or stunted picture. Each file adds 0 or 1 to the sum.
    int snaps = 0;
    for (const auto& e : fs::directory_iterator(root / "kelview" / "snapshot_output"))
        snaps += e.path().filename().string().rfind("2-", 0) == 0 && fs::file_size(e.path()) > 1000;
    EXPECT_EQ(snaps, 1);
}
// The station's user name and password, blank and non-ASCII letter included, typed into the
// viewer's dialog: taken, saved as typed, and they log in.
TEST_F(ViewerKelvanePeer, APasswordWithABlankAndALetterBeyondAsciiLogsIn) {
    const std::string user = "ann b";
    // The two escapes are the UTF-8 bytes of one letter. A hex escape runs on as long as hex
    // digits follow, and the r after B6 ends it.
    const std::string password = "p4ss w\xC3\xB6rd";
    StartKelvane([&](CSysData& data) {
        data.m_remoteMonitor.m_bAuthorization = 1;
        data.m_remoteMonitor.m_strUser = user;
        data.m_remoteMonitor.m_strPassword = password;
    });
    viewer = std::make_unique<kelview::CMainDlg>();
    ASSERT_TRUE(viewer->Start());

    // Queued before the settings message, as in the test above, because that call does not return
    // until the dialog closes.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<kelview::CSetDlgGen*>(viewer->OpenDialog());
        ASSERT_NE(dialog, nullptr);
        kelview::CGenBasicPage* page = dialog->BasicPage();
        const char* octets[4] = {"127", "0", "0", "1"};
        for (int i = 0; i < 4; ++i) page->AddressField(i)->setText(octets[i]);
        FindControl<QLineEdit>(page, kelview::CGenBasicPage::kPort)->setText(QString::number(port));
        // The user name box is disabled while the login is off and a disabled widget takes no
        // keys, so this click must come before the typing.
        FindControl<QAbstractButton>(page, kelview::CGenBasicPage::kNeedLogin)->click();
        QTest::keyClicks(FindControl<QLineEdit>(page, kelview::CGenBasicPage::kUserName),
                         QString::fromStdString(user));
        // Typed; the letter beyond ASCII as a keyboard layout gives it.
        auto* passwordBox = FindControl<QLineEdit>(page, kelview::CGenBasicPage::kPassword);
        QTest::keyClicks(passwordBox, "p4ss w");
        // The line edit inserts the text carried by the event, so no real key code is needed for
        // this letter.
        QTest::sendKeyEvent(QTest::Click, passwordBox, Qt::Key_unknown, QString::fromUtf8("\xC3\xB6"),
                            Qt::NoModifier);
        QTest::keyClicks(passwordBox, "rd");
        FindControl<QAbstractButton>(dialog, kelview::CSetDlgGen::kOk)->click();
        // Without this a refusal would keep the settings message below from returning, and the
        // test would hang instead of failing at its checks.
        if (viewer->OpenDialog()) viewer->OpenDialog()->reject();  // a refused OK stays open
    });
    viewer->SendMessage(kelview::UWM_VIEWER_SETTINGS, 0, 702);
    // A second store loaded from the file shows what was written, not what the viewer holds in
    // memory. The argument 0 loads, where StartKelvane passes true to save.
    kelview::CSysDataStore saved;
    ASSERT_EQ(saved.SaveOrLoad(0), 1);
    EXPECT_EQ(saved.m_sysData.m_General.m_bLogin, 1);
    EXPECT_EQ(saved.m_sysData.m_General.m_strUserName, user);
    EXPECT_EQ(saved.m_sysData.m_General.m_strPassword, password);

    viewer->SendMessage(kelview::UWM_CONNECT, 0, 702);
    ASSERT_TRUE(WaitUntil([&] { return !viewer->Connecting(); }));
    ASSERT_TRUE(viewer->State().connected);
    EXPECT_EQ(viewer->Store().m_sysData.m_vecCameraUrls.size(), 4u);
    ASSERT_EQ(viewer->SendMessage(kelview::UWM_SET_VIEW_MODE, 0, 6), 0);
    kelview::CPaneViewBase* view = viewer->PaneView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return view->HasPicture(view->PaneCell(0)); }));
}
}  // namespace
