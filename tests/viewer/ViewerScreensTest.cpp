// Screenshots of the viewer's windows for a person to look at, written only when KV_SCREENS_DIR
// names a folder (scripts/screens); and the same windows checked for cut texts and unreadable lists.
#include <gtest/gtest.h>

#include <fstream>

#include "dialogkit/FileManDlg.h"
#include "tests/camerasettings/CodecChooserLook.h"
#include "tests/ui/Readability.h"
#include "tests/viewer/ViewerHubFixture.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/ResourceRegistry.h"
#include "viewer/CodecDlg.h"
#include "viewer/PaneViewBase.h"
#include "viewer/SelectViewDlg.h"
#include "viewer/SetDlgGen.h"

namespace {
using namespace kelview;
using namespace kelview_test;

class ViewerScreens : public LargeScreenHubFixture {
protected:
    void SetUp() override {
        if (!std::getenv("KV_SCREENS_DIR")) GTEST_SKIP() << "KV_SCREENS_DIR not set";
        LargeScreenHubFixture::SetUp();
    }
    static void Save(QWidget* w, const std::string& name) {
        const std::string path = std::string(std::getenv("KV_SCREENS_DIR")) + "/viewer-" + name + ".png";
        ASSERT_TRUE(w->grab().toImage().save(QString::fromStdString(path))) << path;
    }
};

TEST_F(ViewerScreens, Windows) {
    auto hub = Hub("127.0.0.1", m_server.Port());
    ConnectAndWait(*hub);
    for (int n : {1, 14, 2, 3, 4, 5, 12, 6, 7, 8, 9, 10, 11, 13}) {
        ASSERT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 0, n), 0);
        if (CPaneViewBase* view = hub->PaneView()) {
            const int last = view->PaneCount() - 1;
            Pump([&] { return view->HasPicture(view->PaneCell(last)); });
        }
        Save(hub.get(), "layout-" + std::string(hub->Layout().key));
    }
    CSetDlgGen settings(hub->Store());
    for (const char* tab : {"basic", "file", "cycle"}) {
        settings.SelectTab(tab);
        Save(&settings, std::string("settings-") + tab);
    }
    CSelectViewDlg chooser([](uint32_t, uint64_t, int64_t) { return 0; });
    Save(&chooser, "select-view");
    CVCCodecDlg codecs;
    codecs.SetCurrent("Microsoft Video 1");
    codecs.show();
    FindControl<QTreeWidget>(&codecs, CVCCodecDlg::kListId)
        ->setCurrentItem(FindControl<QTreeWidget>(&codecs, CVCCodecDlg::kListId)->topLevelItem(1));
    Save(&codecs, "codec-chooser");
    const kelview::CGeneralData& g = hub->Store().m_sysData.m_General;
    CFileManDlg files(g.m_strVideoFolder, g.m_strSnapshotFolder, 999);
    Save(&files, "file-manager");
    hub->SendMessage(UWM_EXIT_APP, 0, 1);
}
}  // namespace

namespace {
using namespace kelview;
using namespace kelview_test;

// Findings kept on purpose; a finding not listed fails.
const KnownFault kKnownFaults[] = {
    {"", ""},  // keeps the table valid when empty
};

class ViewerWindowsRead : public LargeScreenHubFixture {
protected:
    // The texts of `window` that are covered or read poorly on the pixels drawn.
    static void ExpectReadable(QWidget* window, const std::string& what) {
        EXPECT_EQ(WithoutKnownFaults(kKnownFaults, what, UnreadableTexts(window)), std::vector<std::string>{})
            << what;
        EXPECT_EQ(WithoutKnownFaults(kKnownFaults, what, OverlappedTexts(window)), std::vector<std::string>{})
            << what;
    }
};

// Every kelview window on the programs' look: no text cut by its control or covered, every text
// and list readable, every button whole and clear of the window's top edge.
TEST_F(ViewerWindowsRead, NoTextIsCutAndEveryListReads) {
    auto hub = Hub("127.0.0.1", m_server.Port());
    for (int n : {1, 14, 2, 3, 4, 5, 12, 6, 8, 9, 13}) {
        ASSERT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 1, n), 0) << n;
        EXPECT_EQ(ClippedTexts(hub.get()), std::vector<std::string>{}) << hub->Layout().key;
        EXPECT_EQ(CutButtons(hub.get()), std::vector<std::string>{}) << hub->Layout().key;
        ExpectReadable(hub.get(), std::string("layout ") + hub->Layout().key);
    }
    CSetDlgGen settings(hub->Store());
    settings.show();
    for (const char* tab : {"basic", "file", "cycle"}) {
        settings.SelectTab(tab);
        EXPECT_EQ(ClippedTexts(&settings), std::vector<std::string>{}) << tab;
        ExpectReadable(&settings, std::string("settings, ") + tab);
    }
    CSelectViewDlg chooser([](uint32_t, uint64_t, int64_t) { return 0; });
    chooser.show();
    EXPECT_EQ(ClippedTexts(&chooser), std::vector<std::string>{});
    ExpectReadable(&chooser, "view-mode chooser");
    CVCCodecDlg codecs;
    EXPECT_EQ(CodecChooserLookFaults(&codecs), std::vector<std::string>{});
    const kelview::CGeneralData& g = hub->Store().m_sysData.m_General;
    for (const char* name : {"1-20261212-101500.avi", "2-20261212-101501.avi"})
        std::ofstream(g.m_strVideoFolder + "/" + name) << "x";
    CFileManDlg files(g.m_strVideoFolder, g.m_strSnapshotFolder, 999);
    files.show();
    EXPECT_EQ(ClippedTexts(&files), std::vector<std::string>{});
    EXPECT_EQ(UnreadableLists(&files), std::vector<std::string>{});
    ExpectReadable(&files, "file manager");
    // Every picture, cursor and icon these windows asked for is in kelview's or the shared table.
    EXPECT_EQ(CResourceRegistry::Instance().MissingResources(), std::vector<std::string>{});
    hub->SendMessage(UWM_EXIT_APP, 0, 1);
}
}  // namespace
