// Every window of the program as a person meets it, opened through the hub: no text cut by its
// control or covered by a neighbour or a group's frame, every text readable against the pixels
// drawn under it, every list's header, row and selected row readable on the program's look, and
// no skinned button without its picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <string>
#include <vector>

#include "HubFixture.h"
#include "camerasettings/CodecDlg.h"
#include "camerasettings/SetDlgCamEdit.h"
#include "camerasettings/VideoTextPage.h"
#include "engine/layout/LayoutTable.h"
#include "ui/Readability.h"
#include "ui/hub/HubMessages.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/ResourceRegistry.h"
#include "ui/toolkit/SkinButtonBase.h"

namespace {

// Findings kept on purpose; a finding not listed fails.
const KnownFault kKnownFaults[] = {
    // The alert pages' heading keeps its given white on the blue band (3:1, a heading's minimum).
    {"camera settings, alerttype", "\"cam1 >>Alert Type >> Sound Alert\" (id_1448): 3.01:1"},
};

std::vector<std::string> Unknown(const std::string& window, std::vector<std::string> findings) {
    return WithoutKnownFaults(kKnownFaults, window, std::move(findings));
}

class EveryWindow : public HubFixture {
protected:
    // The dialogs of the hub that are shown now.
    std::vector<QDialog*> OpenDialogs() const {
        std::vector<QDialog*> open;
        for (QDialog* d : hub->findChildren<QDialog*>())
            if (d->isVisible()) open.push_back(d);
        return open;
    }
    void Check(QWidget* window, const std::string& what) {
        EXPECT_EQ(ClippedTexts(window), std::vector<std::string>{}) << what;
        EXPECT_EQ(UnreadableLists(window), std::vector<std::string>{}) << what;
        EXPECT_EQ(MissingPictures(window), std::vector<std::string>{}) << what;
        // On the pixels actually drawn: each text against what lies under it, and nothing over it.
        EXPECT_EQ(Unknown(what, UnreadableTexts(window)), std::vector<std::string>{}) << what;
        EXPECT_EQ(Unknown(what, OverlappedTexts(window)), std::vector<std::string>{}) << what;
        // Every picture, cursor and icon a window asked for so far, whether a button or not.
        EXPECT_EQ(CResourceRegistry::Instance().MissingResources(), std::vector<std::string>{}) << what;
    }
};

TEST_F(EveryWindow, EveryDialogReads) {
    ConfigureTestCameras(3);
    Start();
    hub->show();
    const struct {
        uint32_t message;
        const char* what;
    } dialogs[] = {
        {UWM_SELECT_VIEW, "view-mode chooser"},
        {UWM_GENERAL_SETTING, "general settings"},
        {UWM_FILE_MANAGER, "file manager"},
        {UWM_LOG_BROWSER, "log browser"},
        {UWM_BACKUP_SETTING, "backup"},
        {UWM_REMOTE_MONITOR_SETTING, "remote monitoring"},
        {UWM_REMOTE_REPORT_SETTING, "remote report"},
        {UWM_REMOTE_CONTROL_SETTING, "remote control"},
        {UWM_REMOTE_SECURITY_SETTING, "remote security"},
        {UWM_CAMERA_MANAGER, "camera manager"},
        {UWM_ADD_CAMERA, "add-camera wizard"},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.what);
        hub->SendMessage(d.message, 0, 0);
        QApplication::processEvents();
        const auto open = OpenDialogs();
        ASSERT_FALSE(open.empty());
        for (QDialog* dialog : open) Check(dialog, d.what);
        for (QDialog* dialog : open) dialog->reject();
        QApplication::processEvents();
    }
    for (const char* tab : CSetDlgCamEdit::kTabKeys) {
        hub->SendMessage(UWM_CAMERA_BASIC_SETTING, 1, 0);
        auto* settings = hub->findChild<CSetDlgCamEdit*>();
        ASSERT_NE(settings, nullptr);
        settings->SelectTab(tab);
        QApplication::processEvents();
        Check(settings, std::string("camera settings, ") + tab);
        settings->reject();
        QApplication::processEvents();
    }
    // The codec chooser the video tab opens.
    hub->SendMessage(UWM_CAMERA_BASIC_SETTING, 1, 0);
    auto* settings = hub->findChild<CSetDlgCamEdit*>();
    ASSERT_NE(settings, nullptr);
    settings->SelectTab("text");
    QApplication::processEvents();
    QTest::mouseClick(FindControl<CSkinButtonBase>(settings->VideoTextPage(), CVideoTextPage::kSelectCodec),
                      Qt::LeftButton);
    QApplication::processEvents();
    CVCCodecDlg* chooser = settings->VideoTextPage()->CodecChooser();
    ASSERT_NE(chooser, nullptr);
    Check(chooser, "codec chooser");
    chooser->reject();
    settings->reject();
    QApplication::processEvents();
}

// Every layout on a small screen (the large layouts give way to their smaller kin) and on a large
// one: its texts read, and every button is whole in its view and clear of the window's top edge.
TEST_F(EveryWindow, EveryLayoutReads) {
    ConfigureTestCameras(2);
    Start();
    hub->show();
    const struct {
        QSize size;
        const char* what;
    } screens[] = {{{800, 600}, "800 x 600"}, {{1280, 1024}, "1280 x 1024"}};
    for (const auto& screen : screens) {
        OnScreenOf(screen.size);
        for (int n = 1; n <= kLayoutCount; ++n) {
            ASSERT_EQ(hub->SendMessage(UWM_SET_VIEW_MODE, 1, n), kHubDone) << n;
            QApplication::processEvents();
            const std::string what =
                "layout " + std::to_string(n) + " (" + hub->LayoutKey() + ") on " + screen.what;
            Check(hub->CurrentView(), what);
            EXPECT_EQ(CutButtons(hub.get()), std::vector<std::string>{}) << what;
        }
    }
}

}  // namespace
