/*
 * Merges log lines from the day's file and from memory into one list, oldest first, and hands it
 * to a child page. The file comes first, then the lines this run wrote today, then those still
 * queued. The written ones are in the file too, so its tail is cut by their number before they are
 * added. All this happens once, in the constructor, so the window does not follow later logging.
 */
#include "appsettings/LogManDlg.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <ctime>
#include <deque>
#include <fstream>

#include "appsettings/LogListDlg.h"
#include "core/HelperFunc.h"
#include "core/SysData.h"
#include "platform/app/Clock.h"
#include "ui/toolkit/DialogButton.h"
#include "ui/toolkit/SkinImageHandButton.h"

CLogManDlg::CLogManDlg(const CSysData& data, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Log Browser");
    auto* close = MakeDialogButton(this, kClose, "Close", QRect(320, 480, 75, 25));
    connect(close, &CSkinButtonBase::Command, this, &QDialog::accept);

    const std::string& folder = data.m_general.m_strLogFolder;
    std::vector<std::string> lines = TodaysFileLines(folder);
    // The lines this run wrote today close the file; they are shown as queued, so a "|" in a
    // message stays a "|" (the file holds it as a blank).
    std::vector<std::string> writtenToday;
    struct tm now {};
    if (CHelperFunc::LocalTime(NowSeconds(), now)) {
        const std::string today = CHelperFunc::FormatDate(now) + " ";
        for (std::string& line : data.m_logLines.WrittenLines())
            if (line.compare(0, today.size(), today) == 0) writtenToday.push_back(std::move(line));
    }
    // With 10 file lines and 3 written today, 7 are kept. The min stops the unsigned size from
    // wrapping when the file gave fewer lines than were written, for example none.
    lines.resize(lines.size() - std::min(lines.size(), writtenToday.size()));
    for (std::string& line : writtenToday) lines.push_back(std::move(line));
    for (std::string& line : data.m_logLines.Queued()) lines.push_back(std::move(line));
    m_page = new CLogListDlg(lines, folder, this);
    m_page->CreateAsChild(this);
    m_page->setGeometry(40, 70, 560, 390);
    m_page->show();

    m_skin.LoadFromResource(kSkinId);
    resize(m_skin.IsEmpty() ? QSize(640, 520) : m_skin.GetSizeInPixels());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

std::vector<std::string> CLogManDlg::TodaysFileLines(const std::string& folder) {
    struct tm now {};
    if (folder.empty() || !CHelperFunc::LocalTime(NowSeconds(), now)) return {};
    CLogFile file;
    file.SetFolder(folder);
    // tm counts years from 1900 and months from 0. A file that cannot be opened gives an empty
    // result.
    std::ifstream in(file.DailyPath(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday), std::ios::binary);
    std::deque<std::string> latest;
    for (std::string line; std::getline(in, line);) {
        // Binary mode leaves the carriage return of a CRLF line end in the text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        latest.push_back(std::move(line));
        // Dropping the oldest while reading bounds the memory used, however long the file is.
        if (latest.size() > kMaxFileLines) latest.pop_front();
    }
    return {latest.begin(), latest.end()};
}

void CLogManDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_skin.Render(painter, rect(), CJpegPicture::kFitted)) painter.fillRect(rect(), Qt::white);
}
