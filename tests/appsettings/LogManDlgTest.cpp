/*
 * Checks which rows the log dialog shows, in what order, and how a stored line is split into time
 * and message. Lines come from two places, the queue in the store's m_logLines and the daily file
 * that CLogFile or Flush() writes. Each test prepares these first and only then builds CLogManDlg,
 * after which Rows() reads the list back as pairs. The last test also presses the Browse and Close
 * buttons.
 */
#include <QTest>
#include <QTreeWidget>
#include <ctime>

#include "appsettings/LogListDlg.h"
#include "appsettings/LogManDlg.h"
#include "core/HelperFunc.h"
#include "platform/app/Clock.h"
#include "tests/dialogkit/SettingsTestKit.h"
#include "ui/toolkit/ControlId.h"
#include "ui/toolkit/SkinButtonBase.h"

namespace {

class LogManDlg : public SettingsTest {
protected:
    // The folder is kept in two places, the general settings and the line queue, and both must
    // name the same one for flushed lines and the dialog to agree.
    void SetUp() override {
        SettingsTest::SetUp();
        Data().m_general.m_strLogFolder = Path("");
        Data().m_logLines.SetFolder(Path(""));
    }
    CSysData& Data() { return store->m_sysData; }
    // Returns the rows from top to bottom, so comparing the result checks order as well as text.
    // The dialog must have been built before.
    std::vector<std::pair<std::string, std::string>> Rows() {
        std::vector<std::pair<std::string, std::string>> rows;
        QTreeWidget* list = dlg->Page()->List();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows.emplace_back(list->topLevelItem(i)->text(0).toStdString(),
                              list->topLevelItem(i)->text(1).toStdString());
        return rows;
    }
    std::unique_ptr<CLogManDlg> dlg;
};

// Order follows the queue, not the clock: the line without a time was added last and so comes
// first, with an empty time column.
TEST_F(LogManDlg, QueuedLinesShowNewestFirstSplitAtTheFirstBar) {
    Data().m_logLines.AddLine("2026-01-02 03:04:05|first");
    Data().m_logLines.AddLine("2026-01-02 03:04:06|a|b message");
    Data().m_logLines.AddLine("no separator here");
    dlg = std::make_unique<CLogManDlg>(Data());
    EXPECT_EQ(dlg->windowTitle(), "Log Browser");
    using Row = std::pair<std::string, std::string>;
    EXPECT_EQ(Rows(), (std::vector<Row>{{"", "no separator here"},
                                        {"2026-01-02 03:04:06", "a|b message"},
                                        {"2026-01-02 03:04:05", "first"}}));
    QTreeWidget* list = dlg->Page()->List();
    EXPECT_EQ(list->headerItem()->text(0), "Date-Time");
    EXPECT_EQ(list->headerItem()->text(1), "Message");
    // isVisible() would be false for any control here, as the dialog is never shown. isVisibleTo()
    // asks whether the list would appear if it were.
    EXPECT_FALSE(FindControl<QTreeWidget>(dlg.get(), CLogListDlg::kHiddenList)->isVisibleTo(dlg.get()));
}

TEST_F(LogManDlg, TodaysFileComesBeforeTheQueueAndOtherDaysAreLeftOut) {
    struct tm now {};
    ASSERT_TRUE(CHelperFunc::LocalTime(NowSeconds(), now));
    CLogFile file;
    file.SetFolder(Path(""));
    // struct tm counts years from 1900 and months from 0, while Open() takes calendar numbers.
    ASSERT_TRUE(file.Open(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday));
    // The file is picked by its own date, not by the times inside it, so this line is listed
    // although its stamp needn't be today's.
    ASSERT_TRUE(file.WriteLine("2026-05-06 07:08:09 written earlier"));
    file.Close();
    ASSERT_TRUE(file.Open(2001, 1, 1));
    ASSERT_TRUE(file.WriteLine("2001-01-01 00:00:00 old day"));
    file.Close();
    Data().m_logLines.AddLine("2026-05-06 07:08:10|still queued");

    dlg = std::make_unique<CLogManDlg>(Data());
    using Row = std::pair<std::string, std::string>;
    EXPECT_EQ(Rows(), (std::vector<Row>{{"2026-05-06 07:08:10", "still queued"},
                                        {"2026-05-06 07:08:09", "written earlier"}}));
}

// A message with "|" reads the same before and after its line reached the daily file, and lines of
// an earlier run today are still shown once each.
TEST_F(LogManDlg, ABarInAMessageSurvivesTheDailyFile) {
    struct tm now {};
    ASSERT_TRUE(CHelperFunc::LocalTime(NowSeconds(), now));
    const std::string today = CHelperFunc::FormatDate(now);
    CLogFile file;
    file.SetFolder(Path(""));
    ASSERT_TRUE(file.Open(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday));
    ASSERT_TRUE(file.WriteLine(today + " 00:00:01 an earlier run"));
    file.Close();
    Data().m_logLines.AddLine(today + " 00:00:02|Run program a|b failed.");
    Data().m_logLines.AddLine(today + " 00:00:03|second");
    // Flushing moves both lines from the queue to today's file. The line added next stays queued,
    // so the list must join earlier file text, flushed lines and the queue without repeating one.
    ASSERT_EQ(Data().m_logLines.Flush(), 2u);
    Data().m_logLines.AddLine(today + " 00:00:04|queued|still");

    dlg = std::make_unique<CLogManDlg>(Data());
    using Row = std::pair<std::string, std::string>;
    EXPECT_EQ(Rows(), (std::vector<Row>{{today + " 00:00:04", "queued|still"},
                                        {today + " 00:00:03", "second"},
                                        {today + " 00:00:02", "Run program a|b failed."},
                                        {today + " 00:00:01", "an earlier run"}}));
}

TEST_F(LogManDlg, AnEmptyLogGivesAnEmptyListAndBrowseOpensTheFolderMaximised) {
    // Only the general setting is changed. The missing folder must give an empty list, and Browse
    // must still open this path, not the queue's folder.
    Data().m_general.m_strLogFolder = Path("no such folder");
    dlg = std::make_unique<CLogManDlg>(Data());
    EXPECT_TRUE(Rows().empty());
    QTest::mouseClick(FindControl<CSkinButtonBase>(dlg->Page(), CLogListDlg::kBrowse), Qt::LeftButton);
    EXPECT_EQ(opened, (std::vector<std::string>{Path("no such folder") + " (maximised)"}));
    dlg->open();
    QTest::mouseClick(FindControl<CSkinButtonBase>(dlg.get(), CLogManDlg::kClose), Qt::LeftButton);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

}  // namespace
