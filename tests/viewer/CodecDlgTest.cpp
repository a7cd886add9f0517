/*
 * Works the viewer's codec chooser through its controls: a current name is set, a row is selected,
 * buttons are pressed and the fields are read back by control id. The rows are compared with the
 * Compressors table, and after OK the chosen row is written to a settings record by StoreChoice.
 * The dialog is opened without blocking, so each test goes on while it is visible.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTreeWidget>

#include "ViewerTestDir.h"
#include "platform/media/FourCC.h"
#include "tests/ui/UiTestApp.h"
#include "ui/toolkit/ControlId.h"
#include "viewer/CodecDlg.h"
#include "viewer/GeneralData.h"

namespace kelview {
namespace {

// A temporary program folder takes the data folders the settings record creates.
class ViewerCodecDlg : public ViewerTestDir {
protected:
    // Done once for the suite rather than in SetUp: the dialog is a member and is constructed
    // before SetUp runs, and a widget needs the application first.
    static void SetUpTestSuite() { UiApp(); }
    void Open(const std::string& current) {
        dlg.SetCurrent(current);
        dlg.open();
    }
    QString Text(int id) const { return FindControl<QLineEdit>(&dlg, id)->text(); }
    QString SelectedName() const {
        auto items = dlg.List()->selectedItems();
        return items.isEmpty() ? QString() : items.front()->text(0);
    }
    void Select(const char* name) {
        // Requires exactly one match, so a compressor name that occurs twice fails here instead of
        // picking a row by chance.
        auto found = dlg.List()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        // Making the item current also selects it, which stands in for the user's click.
        dlg.List()->setCurrentItem(found.front());
    }
    // click() does nothing on a disabled button.
    void Press(int id) { FindControl<QAbstractButton>(&dlg, id)->click(); }

    CVCCodecDlg dlg;
};

TEST_F(ViewerCodecDlg, ListsNameAndEncoderOfEveryCompressorRow) {
    Open("");
    EXPECT_EQ(dlg.windowTitle(), "Select Video Compression Codec");
    EXPECT_EQ(dlg.List()->objectName(), "id_1786");
    const auto rows = Compressors();
    // Fatal on a mismatch, because the loop below reads a list item for each table row.
    ASSERT_EQ(dlg.List()->topLevelItemCount(), static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const QTreeWidgetItem* item = dlg.List()->topLevelItem(static_cast<int>(i));
        EXPECT_EQ(item->text(0), rows[i].name);
        // A row's encoder may be null and is then shown as empty text.
        EXPECT_EQ(item->text(1), rows[i].encoder ? rows[i].encoder : "");
    }
    EXPECT_TRUE(SelectedName().isEmpty());
    for (int id : {CVCCodecDlg::kSettingsId, CVCCodecDlg::kAboutId})
        EXPECT_FALSE(FindControl(&dlg, id)->isEnabled())
            << "no compressor here has a configuration or about box";
}

TEST_F(ViewerCodecDlg, CurrentNameSelectsItsRowExactly) {
    struct Row {
        std::string current;
        QString selected;
    };
    // Only the full name in the same case selects a row; a different case or a mere beginning
    // selects none.
    for (const Row& row : {Row{"Microsoft Video 1", "Microsoft Video 1"}, Row{"microsoft video 1", ""},
                           Row{"Microsoft Video", ""}, Row{"", ""}}) {
        // A new dialog for each name, so no selection is left over from the one before.
        CVCCodecDlg d;
        d.SetCurrent(row.current);
        auto items = d.List()->selectedItems();
        EXPECT_EQ(items.isEmpty() ? QString() : items.front()->text(0), row.selected) << row.current;
        EXPECT_TRUE(FindControl<QLineEdit>(&d, CVCCodecDlg::kCurrentId)->text().isEmpty())
            << "properties stay empty until a row is clicked";
    }
}

TEST_F(ViewerCodecDlg, ClickShowsTheRowsProperties) {
    Open("");
    struct Row {
        const char* name;
        QString driver;
        QString code;
        QString note;
    };
    // One dialog serves all rows in this order, so the empty note after "Recommanded" and the
    // empty driver after "msvideo1" show that old text is cleared. "DIB " keeps its trailing blank
    // because a code is four characters wide.
    for (const Row& row : {Row{"Xvid MPEG-4 Codec", "mpeg4", "XVID", "Recommanded"},
                           Row{"Microsoft Video 1", "msvideo1", "MSVC", ""},
                           Row{"Full Frames (Uncompressed)", "", "DIB ", ""}}) {
        Select(row.name);
        EXPECT_EQ(Text(CVCCodecDlg::kCurrentId), row.name);
        EXPECT_EQ(Text(CVCCodecDlg::kDriverId), row.driver) << row.name;
        EXPECT_EQ(Text(CVCCodecDlg::kCodeId), row.code) << row.name;
        EXPECT_EQ(Text(CVCCodecDlg::kNoteId), row.note) << row.name;
        EXPECT_TRUE(dlg.isVisible());
    }
}

TEST_F(ViewerCodecDlg, CodeTextBlanksUnprintableBytes) {
    EXPECT_EQ(CVCCodecDlg::CodeText(MakeFourCC("cvid")), "cvid");
    // The bytes 0x01 and 0xC8 lie outside printable ASCII and become one blank each, so the text
    // stays four characters long; code 0 gives four blanks.
    EXPECT_EQ(CVCCodecDlg::CodeText(MakeFourCC('M', '\x01', 'J', '\xC8')), "M J ");
    EXPECT_EQ(CVCCodecDlg::CodeText(0), "    ");
}

TEST_F(ViewerCodecDlg, OkStoresNameAndCodesOfTheSelectedRow) {
    CGeneralData data;
    // Starts on another codec, so the values stored below can only come from the new selection.
    data.m_strCodecName = "Microsoft Video 1";
    Open(data.m_strCodecName);
    Select("Cinepak Codec by Radius");
    Press(CVCCodecDlg::kOkId);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.ChosenPath(), "cinepak");
    // Zeroed so that the check below proves StoreChoice sets the stream type.
    data.m_dwStreamType = 0;
    ASSERT_TRUE(dlg.StoreChoice(data));
    EXPECT_EQ(data.m_strCodecName, "Cinepak Codec by Radius");
    // The record keeps the code as a signed number, hence the cast.
    EXPECT_EQ(data.m_dwCodecHandler, static_cast<int32_t>(MakeFourCC("cvid")));
    EXPECT_EQ(data.m_dwStreamType, CGeneralData::kCodeVids);
}

TEST_F(ViewerCodecDlg, OkWithoutSelectionStaysOpenAndCancelHandsBackNothing) {
    CGeneralData data;
    data.m_strCodecName = "Some Codec";
    data.m_dwCodecHandler = 0x12345678;
    // No row has this name, so nothing is selected and OK has nothing to take.
    Open(data.m_strCodecName);
    Press(CVCCodecDlg::kOkId);
    EXPECT_TRUE(dlg.isVisible());

    // A row is selected before cancelling, to show that Cancel discards it and leaves the record
    // untouched.
    Select("Huffyuv");
    Press(CVCCodecDlg::kCancelId);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(dlg.Chosen(), nullptr);
    EXPECT_FALSE(dlg.StoreChoice(data));
    EXPECT_EQ(data.m_strCodecName, "Some Codec");
    EXPECT_EQ(data.m_dwCodecHandler, 0x12345678);
}

}  // namespace
}  // namespace kelview
