// Screenshots of the viewer's windows for a person to look at; written only when KV_SCREENS_DIR
// names a folder (scripts/screens).
#include <gtest/gtest.h>

#include "appsettings/FileManDlg.h"
#include "tests/viewer/ViewerHubFixture.h"
#include "viewer/PaneViewBase.h"
#include "viewer/SelectViewDlg.h"
#include "viewer/SetDlgGen.h"

namespace {
using namespace kelview;
using namespace kelview_test;

class ViewerScreens : public ViewerHubFixture {
protected:
    int Cameras() const override { return 16; }
    void SetUp() override {
        if (!std::getenv("KV_SCREENS_DIR")) GTEST_SKIP() << "KV_SCREENS_DIR not set";
        ViewerHubFixture::SetUp();
        CMainDlg::SetScreenSizeForTest(QSize(1280, 1024));
    }
    void TearDown() override {
        CMainDlg::SetScreenSizeForTest(QSize());
        ViewerHubFixture::TearDown();
    }
    static void Save(QWidget* w, const std::string& name) {
        const std::string path = std::string(std::getenv("KV_SCREENS_DIR")) + "/viewer-" + name + ".png";
        ASSERT_TRUE(w->grab().toImage().save(QString::fromStdString(path))) << path;
    }
};

TEST_F(ViewerScreens, Windows) {
    auto hub = Hub("127.0.0.1", m_server.Port());
    hub->SendMessage(UWM_CONNECT);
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
    const kelview::CGeneralData& g = hub->Store().m_sysData.m_General;
    CFileManDlg files(g.m_strVideoFolder, g.m_strSnapshotFolder, 999);
    Save(&files, "file-manager");
    hub->SendMessage(UWM_EXIT_APP, 0, 1);
}
}  // namespace
