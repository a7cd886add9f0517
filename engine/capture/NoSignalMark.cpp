#include "engine/capture/NoSignalMark.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/HelperFunc.h"
#include "platform/app/ProductFonts.h"
#include "platform/media/Frame.h"

namespace {
// How much of the picture still shows through: enough to see what it was, plainly not live.
constexpr int kDimAlpha = 0x99;
constexpr int kMinFontSize = 8;

void PaintMark(QPainter& painter, QSize size, int64_t since) {
    painter.fillRect(QRect(QPoint(0, 0), size), QColor(0, 0, 0, kDimAlpha));
    const QString text = QString::fromStdString(NoSignalText(since));
    QFont font = ProductFont(QStringLiteral("Arial"));
    font.setBold(true);
    // About a fifteenth of the width tall, shrunk until it fits the width with a margin.
    int pixels = std::max(kMinFontSize, size.width() / 15);
    font.setPixelSize(pixels);
    while (pixels > kMinFontSize && QFontMetricsF(font).horizontalAdvance(text) > size.width() * 0.9) {
        font.setPixelSize(--pixels);
    }
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
}
}  // namespace

std::string NoSignalText(int64_t since) {
    std::tm local{};
    if (!CHelperFunc::LocalTime(since, local)) return "No signal since --:--:--";
    char text[40];
    std::snprintf(text, sizeof text, "No signal since %02d:%02d:%02d", local.tm_hour, local.tm_min,
                  local.tm_sec);
    return text;
}

void MarkNoSignal(QImage& picture, int64_t since) {
    if (picture.isNull()) return;
    QPainter painter(&picture);
    PaintMark(painter, picture.size(), since);
}

void MarkNoSignal(Frame& frame, int64_t since) {
    if (frame.Empty()) return;
    // The frame's rows run bottom up: painted upright on a copy, then copied back row by row.
    QImage upright(frame.width, frame.height, QImage::Format_BGR888);
    for (int y = 0; y < frame.height; ++y)
        std::copy_n(frame.TopRow(y), static_cast<size_t>(frame.width) * 3, upright.scanLine(y));
    MarkNoSignal(upright, since);
    for (int y = 0; y < frame.height; ++y)
        std::copy_n(upright.constScanLine(y), static_cast<size_t>(frame.width) * 3, frame.TopRow(y));
}
