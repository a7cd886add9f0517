/*
 * Words and paints the mark for a cell whose picture is no longer live, leaving the painter's
 * state as it was.
 */
#include "viewer/StaleMark.h"

#include <QPainter>
#include <ctime>

namespace kelview {

std::string StaleText(int64_t since) {
    const std::time_t t = static_cast<std::time_t>(since);
    std::tm local{};
    localtime_r(&t, &local);
    char text[40];
    std::snprintf(text, sizeof text, "No picture since %02d:%02d:%02d", local.tm_hour, local.tm_min,
                  local.tm_sec);
    return text;
}

void DrawStaleMark(QPainter& painter, const QRect& cell, int64_t since) {
    painter.save();
    // Alpha 170 of 255 lets a third of the old picture through.
    painter.fillRect(cell, QColor(0, 0, 0, 170));
    const QString text = QString::fromStdString(StaleText(since));
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    // Two text lines high around the centre: line height 15 and centre 100 give a band from 85, 30
    // high.
    const QRect band(cell.left(), cell.center().y() - painter.fontMetrics().height(), cell.width(),
                     2 * painter.fontMetrics().height());
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(band, Qt::AlignCenter | Qt::TextWordWrap, text);
    painter.restore();
}

}  // namespace kelview
