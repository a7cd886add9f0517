/*
 * Tests the alert type tab: the strip that switches its pages, what each page shows and stores,
 * and its Test buttons. Edits go through the controls, then OK, and are read back from the store;
 * a Test button is judged by the message box it shows and by the line its callback logs. Both logs
 * grow until a test clears them, and a page has to be selected before its visibility means
 * anything. The last test sends Esc from several controls and expects the whole dialog to close.
 */
#include <QComboBox>
#include <QRadioButton>

#include "AlertTabsTestKit.h"
#include "camerasettings/AlertTypePage.h"
#include "camerasettings/CamBasicPage.h"
#include "camerasettings/EmailAlertPage.h"
#include "camerasettings/FtpAlertPage.h"
#include "camerasettings/RunExeAlertPage.h"
#include "camerasettings/SnapshotAlertPage.h"
#include "camerasettings/SoundAlertPage.h"
#include "camerasettings/UrlAlertPage.h"
#include "camerasettings/VideoAlertPage.h"
#include "ui/toolkit/SkinStateButton.h"

namespace {

// The cast is unchecked and rests on this key naming a CAlertTypePage. Fetch the tab again after
// each Open, since the old one goes with its dialog.
CAlertTypePage* Tab(CSetDlgCamEdit* dlg) {
    return static_cast<CAlertTypePage*>(dlg->Page("alerttype"));
}

TEST_F(AlertTabs, TheStripSwitchesPagesAndTheTitleAndANewDialogStartsOnSound) {
    AddCameras(1);
    Open(0, "alerttype");
    CAlertTypePage* tab = Tab(dlg.get());
    EXPECT_EQ(tab->CurrentKey(), "sound");
    EXPECT_EQ(tab->Title(), "cam1 >>Alert Type >> Sound Alert");
    // Sound comes last because the tab starts there: pressing its button first would prove
    // nothing.
    const struct {
        int button;
        const char* key;
        const char* title;
    } cases[] = {
        {1250, "video", "cam1 >>Alert Type >> Video Record Alert"},
        {1077, "snap", "cam1 >>Alert Type >> Snapshot Alert"},
        {1095, "email", "cam1 >>Alert Type >> Email Alert"},
        {1251, "run", "cam1 >>Alert Type >> Run Exe Alert"},
        {1252, "url", "cam1 >>Alert Type >> URL Alert"},
        {1099, "ftp", "cam1 >>Alert Type >> FTP Alert"},
        {1249, "sound", "cam1 >>Alert Type >> Sound Alert"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Press(tab, c.button);
        EXPECT_EQ(tab->CurrentKey(), c.key);
        EXPECT_EQ(tab->Title().toStdString(), c.title);
        // Walks the whole key table, so the chosen page must be the only one visible and its
        // button the only one selected. A page left showing under the new one fails here.
        for (const auto& other : CAlertTypePage::kKeys) {
            EXPECT_EQ(tab->AlertPage(other.key)->isVisible(), std::string(other.key) == c.key) << other.key;
            EXPECT_EQ(FindControl<CSkinStateButton>(tab, other.tabId)->IsSelected(), other.tabId == c.button);
        }
    }
    // The client page is never offered.
    EXPECT_FALSE(FindControl<QWidget>(tab, 1097)->isVisible());
    EXPECT_FALSE(FindControl<QWidget>(tab, 1098)->isEnabled());

    // Leaves the first dialog on the URL page, so that finding sound again shows the choice is not
    // carried over to the next dialog.
    Press(tab, 1252);
    Open(0, "alerttype");
    EXPECT_EQ(Tab(dlg.get())->CurrentKey(), "sound");
}

// Each edit the user can make on an alert page enables Apply, and OK stores it.
TEST_F(AlertTabs, EveryEditEnablesApplyAndOkKeepsIt) {
    AddCameras(1);
    struct Edit {
        const char* key;
        std::function<void(AlertTabs&, QWidget*)> act;
        std::function<bool(const CAlertType&)> stored;
    };
    // This helper and the next return functions that keep their id and value by copy, because they
    // run later, when the table is walked.
    const auto pick = [](int id, int index) {
        return [id, index](AlertTabs&, QWidget* page) {
            auto* box = FindControl<QComboBox>(page, id);
            ASSERT_NE(box, nullptr);
            box->setCurrentIndex(index);
            emit box->activated(index);
        };
    };
    const auto type = [](int id, const char* text) {
        return [id, text](AlertTabs& t, QWidget* page) { t.Type(page, id, text); };
    };
    const std::vector<Edit> edits = {
        {"sound",
         [](AlertTabs&, QWidget* p) {
             // Clicks on the radio button's indicator; the default, the centre of the widget, may
             // fall outside the part that reacts.
             QTest::mouseClick(FindControl<QRadioButton>(p, 1337), Qt::LeftButton, {}, {6, 11});
         },
         [](const CAlertType& a) { return a.m_nSoundType == 1; }},
        {"sound", type(CSoundAlertPage::kPath, "/tmp/bell.wav"),
         [](const CAlertType& a) { return a.m_strWavFile == "/tmp/bell.wav"; }},
        {"video", pick(CVideoAlertPage::kLength, 3),
         [](const CAlertType& a) { return a.m_nClipSeconds == 60; }},
        {"email", type(CEmailAlertPage::kServer, "mail.example.test"),
         [](const CAlertType& a) { return a.m_strSmtpServer == "mail.example.test"; }},
        {"email", type(CEmailAlertPage::kPort, "587"),
         [](const CAlertType& a) { return a.m_nSmtpPort == 587; }},
        {"email", type(CEmailAlertPage::kSender, "me@x.test"),
         [](const CAlertType& a) { return a.m_strSenderEmail == "me@x.test"; }},
        {"email", type(CEmailAlertPage::kPassword, "pw"),
         [](const CAlertType& a) { return a.m_strSmtpPassword == "pw"; }},
        {"email", pick(CEmailAlertPage::kAuth, 2), [](const CAlertType& a) { return a.m_nAuthType == 2; }},
        {"email", type(CEmailAlertPage::kRecipient, "you@x.test"),
         [](const CAlertType& a) { return a.m_strRecipient == "you@x.test"; }},
        {"email", type(CEmailAlertPage::kMessage, "hello"),
         [](const CAlertType& a) { return a.m_strMailMessage == "hello"; }},
        {"email", pick(CEmailAlertPage::kAttach, 1),
         [](const CAlertType& a) { return a.m_nAttachType == 1 && a.m_nMailVideoSeconds == 10; }},
        {"ftp", type(CFtpAlertPage::kServer, "ftp.example.test"),
         [](const CAlertType& a) { return a.m_strFtpServer == "ftp.example.test"; }},
        {"ftp", type(CFtpAlertPage::kUser, "up"), [](const CAlertType& a) { return a.m_strFtpUser == "up"; }},
        {"ftp", type(CFtpAlertPage::kPassword, "pw"),
         [](const CAlertType& a) { return a.m_strFtpPassword == "pw"; }},
        {"ftp", type(CFtpAlertPage::kPort, "2121"), [](const CAlertType& a) { return a.m_nFtpPort == 2121; }},
        {"ftp", type(CFtpAlertPage::kDirectory, "/pub"),
         [](const CAlertType& a) { return a.m_strFtpDir == "/pub"; }},
        {"ftp",
         [](AlertTabs&, QWidget* p) {
             QTest::mouseClick(FindControl<QCheckBox>(p, 1102), Qt::LeftButton, {}, {6, 11});
         },
         [](const CAlertType& a) { return a.m_bUseFtpPrefix == 1; }},
        {"ftp", pick(CFtpAlertPage::kFileKind, 1), [](const CAlertType& a) { return a.m_nFtpFileType == 1; }},
        {"run", type(CRunExeAlertPage::kParams, "--now"),
         [](const CAlertType& a) { return a.m_strRunParams == "--now"; }},
        {"url", type(CUrlAlertPage::kUrl, "example.test/alarm"),
         [](const CAlertType& a) { return a.m_strAlertUrl == "example.test/alarm"; }},
    };
    // The rounds share one store, so each dialog opens on what earlier edits saved. The second
    // sound edit, for example, starts with sound type 1 already stored.
    for (size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(std::to_string(i) + " " + edits[i].key);
        Open(0, "alerttype");
        Tab(dlg.get())->SelectAlertPage(edits[i].key);
        // Switching alert pages is not an edit. Were Apply already on here, the check after the
        // action would prove nothing.
        ASSERT_FALSE(ApplyEnabled());
        edits[i].act(*this, Tab(dlg.get())->AlertPage(edits[i].key));
        QApplication::processEvents();
        EXPECT_TRUE(ApplyEnabled());
        Press(dlg.get(), CSetDlgCamEdit::kOk);
        EXPECT_TRUE(edits[i].stored(Reload()->m_sysData.m_cameras[0].m_alertType));
    }
}

// Items are matched by number. 420 shows 420 and stays; 15 and 22 have no item, so the box is
// blank, and OK must keep the stored number all the same.
TEST_F(AlertTabs, ClipLengthsArePickedByTheirNumberAndAnUnlistedOneIsKept) {
    AddCameras(1);
    const struct {
        int stored;
        const char* shown;
    } cases[] = {{420, "420"}, {15, ""}, {10, "10"}, {600, "600"}, {22, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Cam(0).m_alertType.m_nClipSeconds = c.stored;
        Open(0, "alerttype");
        auto* box = FindControl<QComboBox>(Tab(dlg.get())->AlertPage("video"), CVideoAlertPage::kLength);
        EXPECT_EQ(box->currentText().toStdString(), c.shown);
        Press(dlg.get(), CSetDlgCamEdit::kOk);
        EXPECT_EQ(Cam(0).m_alertType.m_nClipSeconds, c.stored);
    }
}

// A refused test shows one box and makes no call. The http check ignores case but looks only at
// the start of the address: the server that begins with it in mixed case is refused, the one that
// ends with it goes through and is logged with slot 0 and login 3.
TEST_F(AlertTabs, TheEmailTestChecksItsBoxesAndUsesTheChosenLogin) {
    // Two cameras, so that shownCamera = 1 names a real camera while the dialog edits camera 0,
    // whose slot is then -1.
    AddCameras(2);
    const struct {
        const char* server;
        const char* recipient;
        int shown;
        const char* box;
        const char* call;
    } cases[] = {
        {"", "a@x.test", 0, "Please fill the Mail Server Address.", nullptr},
        {"HtTp://mail.x.test", "a@x.test", 0, "Please delete http:// from the Mail Server Address.", nullptr},
        {"mail.x.test/http://", "a@x.test", 0, "Send the email successfully.",
         "mail mail.x.test/http:// 0 auth 3"},
        {"mail.x.test", "", 0, "Please fill the Recipient Email Address.", nullptr},
        {"mail.x.test", "a@x.test", 1, "The camera is not shown in the current view.", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        boxes.clear();
        calls.clear();
        shownCamera = c.shown;
        Open(0, "alerttype");
        QWidget* page = Tab(dlg.get())->AlertPage("email");
        Type(page, CEmailAlertPage::kServer, c.server);
        Type(page, CEmailAlertPage::kRecipient, c.recipient);
        // The box is changed without Apply or OK, so the 3 in the logged call cannot come from the
        // saved settings.
        FindControl<QComboBox>(page, CEmailAlertPage::kAuth)->setCurrentIndex(3);  // before any Apply
        static_cast<CEmailAlertPage*>(page)->OnTest();
        EXPECT_EQ(boxes, std::vector<std::string>{std::string("Quarvel Webcam Message: ") + c.box});
        EXPECT_EQ(calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    }
}

TEST_F(AlertTabs, TheSoundProgramSnapshotAndUrlTestsReportTheirResult) {
    AddCameras(1);
    Open(0, "alerttype");
    CAlertTypePage* tab = Tab(dlg.get());
    // Clears both logs first, so what is compared afterwards belongs to this one press.
    const auto run = [&](const char* key, int button) {
        boxes.clear();
        calls.clear();
        tab->SelectAlertPage(key);
        Press(tab->AlertPage(key), button);
    };
    // The sound test plays what the box holds, whichever choice is checked.
    QTest::mouseClick(FindControl<QRadioButton>(tab->AlertPage("sound"), 1337), Qt::LeftButton, {}, {6, 11});
    run("sound", CSoundAlertPage::kTest);
    // The path box is empty, so the logged line ends after the space. The empty path is still
    // handed to the player, and no message appears.
    EXPECT_EQ(calls, std::vector<std::string>{"sound "});
    EXPECT_TRUE(boxes.empty());

    run("run", CRunExeAlertPage::kTest);
    EXPECT_EQ(boxes, std::vector<std::string>{"Quarvel Webcam Message: Please input the exe path first."});
    EXPECT_TRUE(calls.empty());

    // The callback's answer picks the message. It can be changed with the dialog open, because the
    // callback reads result when called.
    result = 0;
    run("snap", CSnapshotAlertPage::kTest);
    EXPECT_EQ(boxes, std::vector<std::string>{"Quarvel Webcam Message: Failed to fire the Snapshot alert."});
    result = 1;
    run("snap", CSnapshotAlertPage::kTest);
    EXPECT_EQ(boxes,
              std::vector<std::string>{"Quarvel Webcam Message: Fire the Snapshot alert successfully."});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "snap 0 " + store->m_sysData.m_general.m_strSnapshotFolder);

    // The scheme is put in front unless the text already holds it, be it in capitals or further
    // along: the first address gains it, the other two go out as typed.
    const struct {
        const char* typed;
        const char* opened;
    } urls[] = {{"example.test/a", "http://example.test/a"},
                {"HTTP://example.test/b", "HTTP://example.test/b"},
                {"see http://example.test/c", "see http://example.test/c"}};
    for (const auto& u : urls) {
        Type(tab->AlertPage("url"), CUrlAlertPage::kUrl, u.typed);
        run("url", CUrlAlertPage::kTest);
        EXPECT_EQ(calls, std::vector<std::string>{std::string("url ") + u.opened});
        EXPECT_EQ(boxes,
                  std::vector<std::string>{"Quarvel Webcam Message: Fire the URL alert successfully."});
    }
    // The test opens the typed address and leaves every setting alone.
    EXPECT_TRUE(Cam(0).m_alertType.m_strAlertUrl.empty());
    // The working copy is checked as well as the store, since an address left there could be saved
    // by a later OK.
    EXPECT_TRUE(dlg->WorkingCopy().m_alertType.m_strAlertUrl.empty());
}

TEST_F(AlertTabs, TheFtpPageFollowsItsPrefixBoxAndFileKind) {
    AddCameras(1);
    Cam(0).m_alertType.m_bUseFtpPrefix = 1;
    // 40 differs from the 10 the length box offers below, so a save that took the box's value
    // would be caught.
    Cam(0).m_alertType.m_nFtpVideoSeconds = 40;
    Open(0, "alerttype");
    QWidget* page = Tab(dlg.get())->AlertPage("ftp");
    EXPECT_TRUE(FindControl<QCheckBox>(page, CFtpAlertPage::kUsePrefix)->isChecked());
    EXPECT_TRUE(FindControl<QLineEdit>(page, CFtpAlertPage::kPrefix)->isEnabled());
    // A widget counts as visible only when its parents are shown too, so the page has to be
    // selected before the length box can be tested. The checked and enabled states above do not
    // depend on that.
    Tab(dlg.get())->SelectAlertPage("ftp");
    auto* length = FindControl<QComboBox>(page, CFtpAlertPage::kLength);
    EXPECT_FALSE(length->isVisible());
    auto* kind = FindControl<QComboBox>(page, CFtpAlertPage::kFileKind);
    kind->setCurrentIndex(1);
    emit kind->activated(1);
    EXPECT_TRUE(length->isVisible());
    EXPECT_EQ(length->currentText(), "10");
    // Back to images before OK: the 10 now in the hidden box must not overwrite the stored 40.
    kind->setCurrentIndex(0);
    emit kind->activated(0);
    EXPECT_FALSE(length->isVisible());
    Press(dlg.get(), CSetDlgCamEdit::kOk);
    EXPECT_EQ(Cam(0).m_alertType.m_bUseFtpPrefix, 1);
    EXPECT_EQ(Cam(0).m_alertType.m_nFtpVideoSeconds, 40) << "an image upload keeps the stored length";
}

TEST_F(AlertTabs, EveryAlertPageShowsItsTextsWholeAndIsWrittenAsAPicture) {
    AddCameras(1);
    // The video kind is stored for both the mail attachment and the upload because it has more to
    // show: the FTP length box is hidden for images.
    Cam(0).m_alertType.m_nAttachType = 1;
    Cam(0).m_alertType.m_nFtpFileType = 1;
    for (const auto& k : CAlertTypePage::kKeys) {
        if (std::string(k.key) == "client") continue;
        SCOPED_TRACE(k.key);
        Open(0, "alerttype");
        Tab(dlg.get())->SelectAlertPage(k.key);
        QApplication::processEvents();
        CheckTextsAndPicture(QString("camera-settings-alerttype-%1.png").arg(k.key));
        auto* strip = FindControl<QWidget>(Tab(dlg.get()), k.tabId);
        // The caption needs 4 pixels to spare: a 60 pixel button takes a caption of up to 56.
        EXPECT_LE(strip->fontMetrics().horizontalAdvance(k.caption), strip->width() - 4) << k.caption;
    }
}

}  // namespace

namespace {

// Esc from anywhere in the dialog closes it, as Cancel does, whichever page or alert page the key
// comes from; no page hides itself and leaves a blank in the dialog.
TEST_F(AlertTabs, EscapeFromAnyPageClosesTheDialog) {
    AddCameras(1);
    // The cases differ in where the key goes: a strip button, a text box inside an alert page, or
    // a control of another tab, with or without a click before it.
    const struct {
        const char* tab;
        int click;  // an alert strip button clicked first, 0 for none
        int target;
    } cases[] = {
        {"alerttype", 1095, 1095},  // the strip button just clicked
        {"alerttype", 1095, CEmailAlertPage::kServer},
        {"alerttype", 1099, 1099},
        {"alerttype", 0, 1249},
        {"basic", 0, CCamBasicPage::kName},
        {"alertperiod", 0, 1610},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tab) + " " + std::to_string(c.click) + " " + std::to_string(c.target));
        Open(0, c.tab);
        CCamPage* page = dlg->Page(c.tab);
        if (c.click) Press(page, c.click);
        // Remembered before Esc, so the last check looks at the alert page that was open when the
        // key came.
        const std::string shownKey = c.click ? Tab(dlg.get())->CurrentKey() : std::string();
        Cam(0).m_strName = "changed meanwhile";  // Esc, like Cancel, puts the list back
        QWidget* target = FindControl<QWidget>(page, c.target);
        ASSERT_NE(target, nullptr);
        // The key goes straight to the target, whatever has the focus, and must have its effect on
        // the dialog from there.
        QTest::keyClick(target, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(dlg->isVisible()) << "one Esc closes the dialog";
        EXPECT_EQ(dlg->result(), QDialog::Rejected);
        EXPECT_EQ(Cam(0).m_strName, "cam1");
        // The dialog is closed by now, so isVisible() is false for its children. isVisibleTo asks
        // whether the page would show if the dialog did, and turns false when the page itself or a
        // parent below the dialog was hidden.
        EXPECT_TRUE(page->isVisibleTo(dlg.get())) << "the page stays in its place";
        if (c.click) {
            EXPECT_TRUE(Tab(dlg.get())->AlertPage(shownKey)->isVisibleTo(dlg.get()));
        }
    }
}

}  // namespace
