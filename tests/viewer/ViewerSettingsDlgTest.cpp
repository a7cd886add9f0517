// The viewer's settings dialog, opened from the hub's menu, pointing the viewer at a server.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include "dialogkit/FileManDlg.h"
#include "dialogkit/GenCyclePage.h"
#include "tests/kit/MessageBoxes.h"
#include "tests/viewer/ViewerHubFixture.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinMenu.h"
#include "viewer/GUITabST.h"
#include "viewer/GenBasicPage.h"
#include "viewer/SetDlgGen.h"

namespace {
using namespace kelview;
using namespace kelview_test;

class ViewerSettingsDlgTest : public ViewerHubFixture {
protected:
    // Runs `fill` on the settings dialog that the menu's " Setting" opens, then presses `buttonId`.
    template <class F>
    void InSettingsDialog(CMainDlg& hub, F fill, int buttonId) {
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CSetDlgGen*>(hub.OpenDialog());
            ASSERT_NE(dialog, nullptr);
            fill(*dialog);
            FindControl<QAbstractButton>(dialog, buttonId)->click();
            if (hub.OpenDialog()) hub.OpenDialog()->reject();  // a refused OK stays open
        });
        emit hub.SingleView()->CurrentMenu()->Command(33196);
    }
    static void SetServer(CSetDlgGen& d, const char* octets[4], const char* port) {
        CGenBasicPage* page = d.BasicPage();
        for (int i = 0; i < 4; ++i) page->AddressField(i)->setText(octets[i]);
        FindControl<QLineEdit>(page, CGenBasicPage::kPort)->setText(port);
    }
};

// A new viewer is pointed at a server in the dialog; the file holds it and Connect brings pictures.
TEST_F(ViewerSettingsDlgTest, ServerSetInTheDialogIsSavedAndConnects) {
    CMainDlg hub;
    hub.SetNetTimeoutMs(1000);
    ASSERT_TRUE(hub.Start());
    const std::string port = std::to_string(m_server.Port());
    InSettingsDialog(
        hub,
        [&](CSetDlgGen& d) {
            CGenBasicPage* page = d.BasicPage();
            // A new installation: cleared address, 8099, login off, rate 1, the default compressor.
            EXPECT_EQ(page->AddressField(0)->text(), "");
            EXPECT_EQ(FindControl<QLineEdit>(page, CGenBasicPage::kPort)->text(), "8099");
            EXPECT_FALSE(FindControl<QLineEdit>(page, CGenBasicPage::kUserName)->isEnabled());
            EXPECT_EQ(FindControl<QComboBox>(page, CGenBasicPage::kRate)->currentText(), "1");
            EXPECT_EQ(FindControl<QLineEdit>(page, CGenBasicPage::kCodecName)->text(), "Microsoft Video 1");
            const char* octets[4] = {"127", "0", "0", "1"};
            SetServer(d, octets, port.c_str());
            FindControl<QCheckBox>(page, CGenBasicPage::kNeedLogin)->click();
            // Blanks and other letters are taken: they travel encoded, as a browser sends them.
            FindControl<QLineEdit>(page, CGenBasicPage::kUserName)->setText("ann b");
            FindControl<QLineEdit>(page, CGenBasicPage::kPassword)
                ->setText(QString::fromUtf8("p4ss w\xC3\xB6rd"));
            FindControl<QComboBox>(page, CGenBasicPage::kRate)->setCurrentIndex(4);
        },
        CSetDlgGen::kOk);
    CSysDataStore saved;
    ASSERT_EQ(saved.SaveOrLoad(0), 1);
    const kelview::CGeneralData& g = saved.m_sysData.m_General;
    EXPECT_EQ(g.m_strServerAddress, "127.0.0.1");
    EXPECT_EQ(g.m_nServerPort, m_server.Port());
    EXPECT_EQ(g.m_bLogin, 1);
    EXPECT_EQ(g.m_strUserName, "ann b");
    EXPECT_EQ(g.m_strPassword, "p4ss w\xC3\xB6rd");
    EXPECT_EQ(g.m_nFramesPerSecond, 5);

    // The server asks for no login; the credentials travel all the same.
    ConnectAndWait(hub);
    ASSERT_TRUE(hub.State().connected);
    EXPECT_TRUE(Pump([&] { return hub.SingleView()->PictureCell() != 0; }));
    hub.SendMessage(UWM_EXIT_APP, 0, 1);
}

// Bad values are refused with a message and nothing is written.
TEST_F(ViewerSettingsDlgTest, BadAddressPortOrCredentialsAreRefused) {
    struct Case {
        const char* octets[4];
        const char* port;
        const char* user;
        const char* refusal;
    };
    const Case cases[] = {
        {{"127", "0", "0", "256"}, "8099", "", "Each part of the IP address must be from 0 to 255."},
        {{"127", "0", "0", "1"}, "0", "", "The port number must be from 1 to 65535."},
        {{"127", "0", "0", "1"}, "65536", "", "The port number must be from 1 to 65535."},
        {{"127", "0", "0", "1"},
         "8099",
         "an\tn",
         "The user name and the password cannot hold control characters."},
    };
    std::vector<std::string> boxes;
    RecordMessageBoxes(boxes);
    for (const Case& c : cases) {
        boxes.clear();
        CMainDlg hub;
        ASSERT_TRUE(hub.Start());
        InSettingsDialog(
            hub,
            [&](CSetDlgGen& d) {
                const char* octets[4] = {c.octets[0], c.octets[1], c.octets[2], c.octets[3]};
                SetServer(d, octets, c.port);
                FindControl<QCheckBox>(d.BasicPage(), CGenBasicPage::kNeedLogin)->click();
                FindControl<QLineEdit>(d.BasicPage(), CGenBasicPage::kUserName)->setText(c.user);
            },
            CSetDlgGen::kOk);
        EXPECT_FALSE(fs::exists(Dir() / "SysData.dat")) << c.port << " " << c.user;
        EXPECT_EQ(boxes.size(), 1u) << c.port << " " << c.user;
        if (!boxes.empty()) {
            EXPECT_NE(boxes[0].find(c.refusal), std::string::npos) << boxes[0];
        }
        EXPECT_EQ(hub.Store().m_sysData.m_General.m_strServerAddress, "");
        hub.SendMessage(UWM_EXIT_APP, 0, 1);
        fs::remove(Dir() / "SysData.dat");
    }
    SetMessageBoxPresenter(nullptr);
}

// Credentials stay stored while the login is off; a bad stored address leaves the other controls
// loaded; the cycle page writes the viewer's own periods.
TEST_F(ViewerSettingsDlgTest, ControlsLoadOnTheirOwnAndKeepCredentials) {
    CSysDataStore store;
    kelview::CGeneralData& g = store.m_sysData.m_General;
    g.m_strServerAddress = "garbage";
    g.m_nServerPort = 8123;
    g.m_strUserName = "ann";
    g.m_strPassword = "pw";
    CSetDlgGen dialog(store);
    CGenBasicPage* page = dialog.BasicPage();
    EXPECT_EQ(page->AddressField(0)->text(), "");
    EXPECT_EQ(FindControl<QLineEdit>(page, CGenBasicPage::kPort)->text(), "8123");
    EXPECT_EQ(FindControl<QLineEdit>(page, CGenBasicPage::kUserName)->text(), "ann");
    const char* octets[4] = {"10", "0", "0", "7"};
    for (int i = 0; i < 4; ++i) page->AddressField(i)->setText(octets[i]);
    FindControl<QComboBox>(dialog.CyclePage(), 1110)->setEditText("25");
    ASSERT_TRUE(dialog.OnApply());
    CSysDataStore saved;
    ASSERT_EQ(saved.SaveOrLoad(0), 1);
    EXPECT_EQ(saved.m_sysData.m_General.m_strServerAddress, "10.0.0.7");
    EXPECT_EQ(saved.m_sysData.m_General.m_strUserName, "ann");
    EXPECT_EQ(saved.m_sysData.m_General.m_strPassword, "pw");
    EXPECT_EQ(saved.m_sysData.m_General.m_nCycleSec3H, 25);
}

// A compressor chosen with Select is live at once; Cancel of the dialog puts the old one back.
TEST_F(ViewerSettingsDlgTest, ChosenCompressorReturnsOnCancel) {
    CSysDataStore store;
    CSetDlgGen dialog(store);
    CGenBasicPage::SetCodecPickerForTest(
        [](const std::string&) { return std::string("Cinepak Codec by Radius"); });
    FindControl<QAbstractButton>(dialog.BasicPage(), CGenBasicPage::kSelectCodec)->click();
    CGenBasicPage::SetCodecPickerForTest({});
    EXPECT_EQ(store.m_sysData.m_General.m_strCodecName, "Cinepak Codec by Radius");
    EXPECT_EQ(FindControl<QLineEdit>(dialog.BasicPage(), CGenBasicPage::kCodecName)->text(),
              "Cinepak Codec by Radius");
    dialog.reject();
    EXPECT_EQ(store.m_sysData.m_General.m_strCodecName, "Microsoft Video 1");
}

// The menu's " File Manager" opens the shared file manager on the viewer's own folders.
TEST_F(ViewerSettingsDlgTest, FileManagerOpensOnTheViewersFolders) {
    CMainDlg hub;
    ASSERT_TRUE(hub.Start());
    std::ofstream(Dir() / "video_output" / "a.avi") << "x";
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CFileManDlg*>(hub.OpenDialog());
        opened = dialog != nullptr;
        if (dialog) dialog->reject();
    });
    emit hub.SingleView()->CurrentMenu()->Command(33215);
    EXPECT_TRUE(opened);
    hub.SendMessage(UWM_EXIT_APP, 0, 1);
}
}  // namespace
