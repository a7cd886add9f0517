/*
 * Drives the codec chooser through its own controls and checks what it selects, shows and hands
 * back. A camera goes in through SetCurrent, a row is picked by mouse or keyboard, and OK or
 * Cancel decides whether StoreChoice writes the pick into the camera. The expected rows come from
 * Compressors(), so the tests follow that table instead of repeating it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "camerasettings/CodecDlg.h"
#include "core/CameraData.h"
#include "ui/UiTestApp.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinButtonBase.h"

namespace {

class CodecDlg : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UiApp(); }
    // The camera is set before the dialog is shown. open() returns at once, unlike exec(), so the
    // test can go on to press buttons.
    void Open(const CCameraData& camera) {
        dlg.SetCurrent(camera);
        dlg.open();
    }
    QString Current() const { return FindControl<QLineEdit>(&dlg, CVCCodecDlg::kCurrentId)->text(); }
    QString SelectedName() const {
        auto items = dlg.List()->selectedItems();
        return items.isEmpty() ? QString() : items.front()->text(0);
    }
    void Press(int id) { QTest::mouseClick(FindControl<CSkinButtonBase>(&dlg, id), Qt::LeftButton); }
    void ClickRow(const char* name) {
        auto found = dlg.List()->findItems(name, Qt::MatchExactly);
        // The name must match exactly one row. A failure here leaves only the helper, not the
        // calling test.
        ASSERT_EQ(found.size(), 1) << name;
        QTreeWidget* list = dlg.List();
        // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to
        // the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
    }

    CVCCodecDlg dlg;
};

TEST_F(CodecDlg, ListsEveryCompressorRowAndTheDialogTexts) {
    Open(CCameraData());
    EXPECT_EQ(dlg.windowTitle(), "Select Video Compression Codec");
    EXPECT_EQ(dlg.List()->headerItem()->text(0), "Codec Name");
    EXPECT_EQ(dlg.List()->objectName(), "id_1786");
    const auto rows = Compressors();
    ASSERT_EQ(dlg.List()->topLevelItemCount(), static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(dlg.List()->topLevelItem(static_cast<int>(i))->text(0), rows[i].name);
    EXPECT_NE(FindControl(&dlg, CVCCodecDlg::kOkId), nullptr);
    EXPECT_NE(FindControl(&dlg, CVCCodecDlg::kCancelId), nullptr);
}

TEST_F(CodecDlg, CurrentCodecIsSelectedByNameElseByCode) {
    const CompressorInfo& other = Compressors().back();
    // The cases below need two different rows; if the last were also the default, a match by name
    // would look the same as one by code.
    ASSERT_STRNE(other.name, DefaultCompressor().name);
    struct Row {
        const char* what;
        std::string name;
        uint32_t handler;
        int dmo;
        QString selected;
        QString shown;
    };
    // The first case pairs the last row's name with the default row's code and expects the last
    // row, so the name wins. The last case has a listed code, but with the DMO mark set no row is
    // selected. Where nothing matches, the box still shows the camera's own codec name.
    const Row rows[] = {
        {"by name", other.name, DefaultCompressor().handler, 0, other.name, other.name},
        {"name differs in case", "microsoft video 1", other.handler, 0, other.name, other.name},
        {"unknown name and code", "Some Codec", 0x12345678, 0, "", "Some Codec"},
        {"DMO encoder", "Some DMO Encoder", other.handler, 1, "", "Some DMO Encoder"},
    };
    for (const Row& row : rows) {
        // A new dialog for each case keeps an earlier selection from leaking into the next.
        CVCCodecDlg d;
        CCameraData camera;
        camera.m_strCodecName = row.name;
        // The camera keeps the code as a signed number and the table as an unsigned one; the cast
        // makes them comparable.
        camera.m_fccHandler = static_cast<int32_t>(row.handler);
        camera.m_bDmoCodec = row.dmo;
        d.SetCurrent(camera);
        auto items = d.List()->selectedItems();
        EXPECT_EQ(items.isEmpty() ? QString() : items.front()->text(0), row.selected) << row.what;
        EXPECT_EQ(FindControl<QLineEdit>(&d, CVCCodecDlg::kCurrentId)->text(), row.shown) << row.what;
    }
}

TEST_F(CodecDlg, OkStoresNameAndCodesOfTheClickedRowAndClearsTheDmoMark) {
    CCameraData camera;
    // The camera starts with a DMO mark and a non-zero encoder id, so the checks at the end prove
    // that both are reset and weren't merely empty from the start.
    camera.m_strCodecName = "Some DMO Encoder";
    camera.m_bDmoCodec = 1;
    camera.m_clsidEncoder.data1 = 0x33D9A760;
    Open(camera);
    const CompressorInfo& pick = Compressors().back();
    ClickRow(pick.name);
    EXPECT_EQ(Current(), pick.name);
    EXPECT_TRUE(dlg.isVisible()) << "a click only shows the row";
    Press(CVCCodecDlg::kOkId);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_TRUE(dlg.StoreChoice(camera));
    EXPECT_EQ(camera.m_strCodecName, pick.name);
    EXPECT_EQ(camera.m_fccHandler, static_cast<int32_t>(pick.handler));
    EXPECT_EQ(camera.m_fccType, CCameraData::FourCC("vids"));
    EXPECT_EQ(camera.m_bDmoCodec, 0);
    EXPECT_EQ(camera.m_clsidEncoder, ArchiveGuid{});
}

TEST_F(CodecDlg, KeyboardSelectionIsWhatOkStores) {
    Open(CCameraData());  // the default row is selected
    dlg.List()->setFocus();
    // End moves the selection to the last row without a click, and the box with the current codec
    // has to follow.
    QTest::keyClick(dlg.List(), Qt::Key_End);
    const CompressorInfo& last = Compressors().back();
    EXPECT_EQ(SelectedName(), last.name);
    EXPECT_EQ(Current(), last.name);
    Press(CVCCodecDlg::kOkId);
    // Stops the test before the pointer is used on the next line.
    ASSERT_NE(dlg.Chosen(), nullptr);
    EXPECT_STREQ(dlg.Chosen()->name, last.name);
}

TEST_F(CodecDlg, OkWithoutSelectionStaysOpenAndCancelHandsBackNothing) {
    CCameraData camera;
    camera.m_strCodecName = "Some Codec";
    camera.m_fccHandler = 0x12345678;
    Open(camera);
    // Neither name nor code matches a row, so nothing is selected and OK has nothing to accept.
    Press(CVCCodecDlg::kOkId);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.Chosen(), nullptr);

    // A row is picked before Cancel, so the empty result comes from the cancelling and not from a
    // missing selection.
    ClickRow(Compressors().front().name);
    Press(CVCCodecDlg::kCancelId);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    const CCameraData before = camera;
    EXPECT_FALSE(dlg.StoreChoice(camera));
    EXPECT_EQ(camera.m_strCodecName, before.m_strCodecName);
    EXPECT_EQ(camera.m_fccHandler, before.m_fccHandler);
}

}  // namespace
