// Every dialog of the viewer, opened from the running hub and ended with OK (Close where it has
// none) without a touch, leaves the settings as the person set them: SysData.dat byte for byte and
// the tree the exit saves, for settings files of every shape.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "dialogkit/CodecChooserBase.h"
#include "dialogkit/FileManDlg.h"
#include "platform/app/MessageBox.h"
#include "tests/core/RecordVisitors.h"
#include "tests/kit/MessageBoxes.h"
#include "tests/viewer/ViewerHubFixture.h"
#include "ui/toolkit/ControlId.h"
#include "viewer/CodecDlg.h"
#include "viewer/GenBasicPage.h"
#include "viewer/SelectViewDlg.h"
#include "viewer/SetDlgGen.h"
#include "viewer/SysDataStore.h"
#include "viewer/ViewerMessages.h"

namespace {
using namespace kelview;
using namespace kelview_test;

// What the dialog writes for an empty value by design, set aside before comparing: a cleared
// address control reads "0.0.0.0", which the viewer takes as no address; an empty file-name format
// is the "YYMMDD-HHMMSS" it stands for.
void SetAsideProgramFields(CSysData& tree, const CSysData& as) {
    // The reference is to the tree under test, which is changed in place; `as` only says which
    // values were empty at the start.
    CGeneralData& g = tree.m_General;
    if (as.m_General.m_strServerAddress.empty() && g.m_strServerAddress == "0.0.0.0")
        g.m_strServerAddress = "";
    // Pointers to members let one loop treat both formats alike, each judged by its own earlier
    // value.
    for (auto format : {&CGeneralData::m_strVideoNameFormat, &CGeneralData::m_strSnapshotNameFormat})
        if ((as.m_General.*format).empty() && g.*format == "YYMMDD-HHMMSS") g.*format = "";
}

// One starting state of the settings. `set` edits the tree of a newly made store, so whatever it
// leaves alone keeps that store's value; `dir` is the test's folder, for shapes that need paths.
struct SettingsShape {
    const char* name;
    std::function<void(CSysData&, const fs::path& dir)> set;
};

const SettingsShape kShapes[] = {
    {"a new installation", [](CSysData&, const fs::path&) {}},
    {"a server with a login and another compressor",
     [](CSysData& s, const fs::path&) {
         CGeneralData& g = s.m_General;
         g.m_strServerAddress = "192.168.1.20";
         g.m_nServerPort = 8123;
         g.m_bLogin = 1;
         g.m_strUserName = "ann";
         g.m_strPassword = "p4ssw\xC3\xB6rd";
         g.m_nFramesPerSecond = 5;
         g.m_strCodecName = "Full Frames (Uncompressed)";
         // The four characters are packed lowest byte first: 'D' 0x44, 'I' 0x49, 'B' 0x42 and a
         // space 0x20 give 0x20424944.
         g.m_dwCodecHandler = 'D' | 'I' << 8 | 'B' << 16 | ' ' << 24;
         s.m_nViewNumber = 8;
         s.m_vecCameraUrls = {"|/camera1.jpg", "|/camera2.jpg"};
     }},
    {"every list at its last item, the login off with credentials kept",
     [](CSysData& s, const fs::path& dir) {
         CGeneralData& g = s.m_General;
         g.m_strServerAddress = "10.0.0.7";
         // 65535 is the highest port a TCP address can hold, so a control with a smaller range
         // would change it.
         g.m_nServerPort = 65535;
         g.m_bLogin = 0;
         g.m_strUserName = "bob";
         g.m_strPassword = "pw";
         g.m_nFramesPerSecond = 5;
         g.m_bMinimizeOnStart = g.m_bShowNotification = 1;
         g.m_bMinimizeToTray = 0;
         // Both folders lie under the test's own folder, so the paths differ from run to run and
         // have to be built here instead of standing in the table as text.
         g.m_strVideoFolder = (dir / "clips").string();
         g.m_strSnapshotFolder = (dir / "pictures").string();
         g.m_strVideoNameFormat = "MMDD-HHMMSS";
         g.m_strSnapshotNameFormat = "Lookwright-YYMMDD-HHMMSS";
         g.m_nVideoFreeSpaceMB = g.m_nVideoMinFreeMB = g.m_nSnapshotFreeSpaceMB = g.m_nSnapshotMinFreeMB =
             500;
         g.m_nVideoMaxAgeDays = g.m_nSnapshotMaxAgeDays = 30;
         g.m_nLogMaxAgeDays = 90;
         g.m_bDeleteOldVideos = g.m_bDeleteOldestSnapshots = g.m_bDeleteOldLogs = 0;
         for (int32_t* cycle :
              {&g.m_nCycleSecStandard, &g.m_nCycleSec3H, &g.m_nCycleSec3V, &g.m_nCycleSec4H, &g.m_nCycleSec4V,
               &g.m_nCycleSec1At800, &g.m_nCycleSec1At1024, &g.m_nCycleSec4At800, &g.m_nCycleSec4At1024,
               &g.m_nCycleSec9At800, &g.m_nCycleSec9At1024})
             *cycle = 90;
         g.m_bCycleSingle = g.m_bCycleSplit = 0;
         s.m_nViewNumber = 4;
     }},
};

// Write lays down a shape and keeps it twice, as raw bytes and as a loaded tree. InDialog then
// drives one dialog at a time, and ExpectUnchanged compares file and memory with what Write kept.
class ViewerOkKeepsSettings : public ViewerHubFixture {
protected:
    void SetUp() override {
        ViewerHubFixture::SetUp();
        // Every box is kept, to be told: none may come.
        RecordMessageBoxes(boxes);
    }
    void TearDown() override {
        // The presenter fills `boxes`, a member of this fixture, so it is taken away before the
        // fixture goes.
        SetMessageBoxPresenter(nullptr);
        ViewerHubFixture::TearDown();
    }

    // Has to run before the hub starts, since the hub is meant to find this file, and before
    // ExpectUnchanged, which reads `before` and `written`.
    void Write(const SettingsShape& shape) {
        CSysDataStore store;
        shape.set(store.m_sysData, Dir());
        // The argument 1 saves and 0 loads; both return 1 on success.
        ASSERT_EQ(store.SaveOrLoad(1), 1);
        written = ReadBytes(Dir() / "SysData.dat");
        // The reference is loaded from the file instead of kept from `store`, so later trees are
        // compared with what the file really gives back.
        before = std::make_unique<CSysDataStore>();
        ASSERT_EQ(before->SaveOrLoad(0), 1);
    }

    // SysData.dat holds what was written, and so does the tree in memory.
    void ExpectUnchanged(CMainDlg* hub, const std::string& what) {
        SCOPED_TRACE(what);
        CSysData& was = before->m_sysData;
        // Equal bytes settle the file check. Only when they differ is the file loaded and compared
        // as a tree, because the program's own fill-ins change bytes without being a fault.
        if (ReadBytes(Dir() / "SysData.dat") != written) {
            CSysDataStore stored;
            ASSERT_EQ(stored.SaveOrLoad(0), 1);
            SetAsideProgramFields(stored.m_sysData, was);
            // Comparing inside EXPECT_TRUE keeps the two byte arrays out of the failure text,
            // which lists the differing values instead.
            EXPECT_TRUE(ArchivedBytes(stored.m_sysData) == ArchivedBytes(was))
                << "SysData.dat: " << ::testing::PrintToString(ValueDifferences(was, stored.m_sysData));
        }
        // After the exit the caller passes null, and only the file is checked.
        if (!hub) return;
        CSysData memory;
        // The hub's tree is copied through an archive because SetAsideProgramFields writes to its
        // argument; used on the hub's own tree it would alter the settings that the exit saves.
        CArchive copy(ArchivedBytes(hub->Store().m_sysData));
        memory.Fields(copy);
        SetAsideProgramFields(memory, was);
        EXPECT_TRUE(ArchivedBytes(memory) == ArchivedBytes(was))
            << "in memory: " << ::testing::PrintToString(ValueDifferences(was, memory));
    }

    // Sends `message`, whose dialog runs modal, and ends that dialog with `end` once it is up.
    void InDialog(CMainDlg& hub, uint32_t message, std::function<void(QDialog&)> end) {
        bool seen = false;
        // The timer is armed before the message is sent: SendMessage returns only after the modal
        // dialog has ended, so the dialog's own event loop has to run this code.
        QTimer::singleShot(0, [&] {
            // QPointer turns null if `end` leads to the dialog being deleted, which makes the
            // check after it possible.
            QPointer<QDialog> dialog = hub.OpenDialog();
            ASSERT_FALSE(dialog.isNull()) << message;
            seen = true;
            end(*dialog);
            // A dialog still up is a failure, but it must also be closed here, or its modal loop
            // would never return and the test would hang.
            if (!dialog.isNull() && dialog->isVisible()) {
                ADD_FAILURE() << "stays open" << (boxes.empty() ? "" : ": " + boxes.back());
                dialog->reject();
            }
        });
        hub.SendMessage(message, 0, 0);
        // Catches a message that opened no dialog, where `end` and its checks never ran.
        EXPECT_TRUE(seen) << message;
    }
    static void Press(QWidget* in, int id) {
        auto* button = FindControl<QAbstractButton>(in, id);
        ASSERT_NE(button, nullptr) << id;
        button->click();
        // Lets events queued by the click be handled before the caller looks at the result.
        QApplication::processEvents();
    }

    // Collects over all shapes and is not cleared in between; the test expects it empty after each
    // one.
    std::vector<std::string> boxes;
    std::vector<uint8_t> written;
    std::unique_ptr<CSysDataStore> before;  // as read back from `written`
};

TEST_F(ViewerOkKeepsSettings, OkOnEveryDialogWithoutATouchKeepsTheSettingsFile) {
    for (const SettingsShape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        Write(shape);
        CMainDlg hub;
        ASSERT_TRUE(hub.Start());
        // Checked before any dialog opens, so a change made by the start itself is not blamed on
        // the first dialog.
        ExpectUnchanged(&hub, "started");

        InDialog(hub, UWM_VIEWER_SETTINGS, [&](QDialog& d) {
            auto& settings = static_cast<CSetDlgGen&>(d);
            // Visits each tab, so all pages have been shown before OK. Basic comes last because
            // the compressor button pressed next is on that page.
            for (int tab : {CSetDlgGen::kTabFile, CSetDlgGen::kTabCycle, CSetDlgGen::kTabBasic})
                Press(&settings, tab);
            // The compressor chooser runs modal from the page: ended with OK on the row it shows.
            QTimer::singleShot(0, [&] {
                auto* chooser = qobject_cast<CVCCodecDlg*>(QApplication::activeModalWidget());
                ASSERT_NE(chooser, nullptr);
                Press(chooser, CCodecChooserBase::kOkId);
                if (chooser->isVisible()) {
                    ADD_FAILURE() << "the compressor chooser stays open";
                    chooser->reject();
                }
            });
            // Returns with the chooser closed, so the OK on the next line reaches the settings
            // dialog with no other dialog above it.
            Press(settings.BasicPage(), CGenBasicPage::kSelectCodec);
            Press(&settings, CSetDlgGen::kOk);
        });
        ExpectUnchanged(&hub, "settings");
        InDialog(hub, UWM_VIEWER_FILE_MANAGER, [&](QDialog& d) { Press(&d, CFileManDlg::kClose); });
        ExpectUnchanged(&hub, "file manager");
        InDialog(hub, UWM_VIEWER_SELECT_VIEW, [&](QDialog& d) { Press(&d, CSelectViewDlg::kClose); });
        ExpectUnchanged(&hub, "view-mode chooser");

        // The exit saves the tree once more, so a value changed only in memory would reach the
        // file here.
        hub.ExitApp();
        ExpectUnchanged(nullptr, "exit");
        EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
        // Leaves no file of this shape behind for the next round.
        fs::remove(Dir() / "SysData.dat");
    }
}

}  // namespace
