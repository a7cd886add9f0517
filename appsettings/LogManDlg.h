#pragma once
#include <QDialog>
#include <string>
#include <vector>

#include "ui/toolkit/JpegPicture.h"

class CLogListDlg;
class CSysData;

// "Log Browser" (template 844): the skinned frame around the log list, with Close. It shows what
// today's log file holds followed by the lines still queued in memory, newest first. UI thread.
class CLogManDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 844;
    static constexpr int kSkinId = 1075;
    static constexpr int kClose = 1;
    // At most this many lines are taken from the day's file, the latest ones.
    static constexpr size_t kMaxFileLines = 10000;

    explicit CLogManDlg(const CSysData& data, QWidget* parent = nullptr);

    CLogListDlg* Page() const { return m_page; }
    // The latest lines of today's log file in `folder`, oldest first, without line ends.
    static std::vector<std::string> TodaysFileLines(const std::string& folder);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CLogListDlg* m_page = nullptr;
    CJpegPicture m_skin;
};
