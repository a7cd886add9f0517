#include "engine/snapshot/Caption.h"

#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "core/CameraData.h"
#include "platform/app/ProductFonts.h"
#include "platform/media/Frame.h"

namespace {
constexpr int kDefaultFontSize = 14;
constexpr int kMinFontSize = 6;  // below this no text reads
// A caption shown smaller than its picture shrinks to fit on one line only down to this size on
// screen (or its own set size when that is smaller); a longer text wraps: narrow panes keep it legible.
constexpr int kReadableScreenSize = 8;
constexpr int kMaxFontSize = 480;  // the tallest picture a camera makes
constexpr int kTranslucentAlpha = 0x7F;

// A stored colour holds red in its lowest byte, then green, then blue.
QColor FromColorRef(int32_t value, int alpha = 255) {
    const auto v = static_cast<uint32_t>(value);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF), alpha);
}

// A position outside 0..8 counts as top left.
int BoundedPosition(int position) {
    return position >= 0 && position <= 8 ? position : 0;
}

Qt::Alignment ColumnAlignment(int position) {
    switch (position % 3) {
        case 1:
            return Qt::AlignHCenter;
        case 2:
            return Qt::AlignRight;
        default:
            return Qt::AlignLeft;
    }
}

// The locale's long time format without the time zone it may carry: the caption shows the clock.
QString ClockFormat(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (QChar ch : format) {
        if (ch == u'\'') quoted = !quoted;
        if (!quoted && ch == u't') continue;
        out += ch;
    }
    return out.simplified();
}

QString ClockText(const CCameraData& camera, int64_t now) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(now);
    const QLocale locale = QLocale::system();
    QString text;
    if (camera.m_bShowDate != 0) text = locale.toString(local.date(), QLocale::LongFormat);
    if (camera.m_bShowTime != 0) {
        if (!text.isEmpty()) text += u' ';
        text += locale.toString(local.time(), ClockFormat(locale));
    }
    return text;
}

QFont CaptionFont(const CCameraData& camera, double displayScale) {
    QFont font = ProductFont(QString::fromStdString(camera.m_strFontName));
    const int size = camera.m_nFontSize > 0 ? std::min(camera.m_nFontSize, kMaxFontSize) : kDefaultFontSize;
    const double scaled = displayScale > 0 ? size / displayScale : size;
    font.setPixelSize(std::clamp(static_cast<int>(scaled + 0.5), kMinFontSize, kMaxFontSize));
    font.setBold(camera.m_bFontBold != 0);
    font.setItalic(camera.m_bFontItalic != 0);
    font.setUnderline(camera.m_bFontUnderline != 0);
    font.setStrikeOut(camera.m_bFontStrikeOut != 0);
    return font;
}

// The smallest font FitFont may choose, in picture pixels.
int SmallestFontSize(const CCameraData& camera, double displayScale) {
    if (displayScale <= 0 || displayScale >= 1) return kMinFontSize;
    const int set = camera.m_nFontSize > 0 ? std::min(camera.m_nFontSize, kMaxFontSize) : kDefaultFontSize;
    const double readable = std::min(set, kReadableScreenSize) / displayScale;
    return std::clamp(static_cast<int>(readable + 0.5), kMinFontSize, kMaxFontSize);
}

// Shrinks the font until every text fits `width` on one line, down to `smallest`: a long name and
// date in a small picture are still read whole.
void FitFont(QFont& font, const std::vector<QString>& texts, double width, int smallest) {
    for (;;) {
        const QFontMetricsF fm(font);
        double widest = 0;
        for (const QString& t : texts) widest = std::max(widest, fm.horizontalAdvance(t));
        const int size = font.pixelSize();
        if (widest <= width - 2 || size <= smallest) return;
        font.setPixelSize(
            std::max(smallest, std::min(size - 1, static_cast<int>(size * (width - 2) / widest))));
    }
}

using Placed = CaptionPainter::Placed;

Placed Place(QPainter& painter, const QString& text, Qt::Alignment column, int row, QSizeF area) {
    const int flags = static_cast<int>(column) | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip;
    const QRectF whole(QPointF(0, 0), area);
    QRectF box = painter.boundingRect(whole, flags, text);
    double down = 0;
    if (row == 1) down = (area.height() - box.height()) * 0.5;
    if (row == 2) down = area.height() - box.height();
    return {box.translated(0, down), whole.translated(0, down), flags};
}

void FillBackground(QPainter& painter, const QRectF& box, const CCameraData& camera) {
    switch (camera.m_nBkStyle) {
        case 2:
            return;  // no box
        case 1:
            painter.fillRect(box, FromColorRef(camera.m_crTextBkColor, kTranslucentAlpha));
            return;
        default:
            painter.fillRect(box, FromColorRef(camera.m_crTextBkColor));
            return;
    }
}

QFont MarkFont() {
    QFont font = ProductFont(QStringLiteral("Times New Roman"));
    font.setPixelSize(24);
    return font;
}
const QColor kMarkColor(0xFF, 0x00, 0x9B);
const QString kMark = QStringLiteral("Quarvel");

// The texts the camera shows at `clock`; nothing when it shows neither text nor message.
std::optional<CaptionPainter::Texts> Compose(const CCameraData& camera, const QString& clock) {
    QString text;
    if (camera.m_bShowName == 1 && !camera.m_strName.empty()) text = QString::fromStdString(camera.m_strName);
    const bool dateOrTime = camera.m_bShowDate != 0 || camera.m_bShowTime != 0;
    if (dateOrTime) {
        if (!text.isEmpty()) text += u' ';
        text += clock;
    }
    const QString message = QString::fromStdString(camera.m_strCaptionMessage);
    // A stored but hidden message still brings the maker's mark.
    if (text.isEmpty() && message.isEmpty()) return std::nullopt;

    CaptionPainter::Texts texts;
    texts.textPos = BoundedPosition(camera.m_nDateTimePos);
    texts.messagePos = BoundedPosition(camera.m_nMessagePos);
    const bool messageAlone = camera.m_bShowMessage == 1 && !message.isEmpty();
    if (dateOrTime && messageAlone && texts.messagePos == texts.textPos)
        text += u' ' + message;  // one box holds both
    else if (messageAlone)
        texts.message = message;
    texts.text = text;
    return texts;
}

CaptionPainter::Layout LayOut(QPainter& painter, const CaptionPainter::Texts& texts, const QFont& asked,
                              int smallest, QSizeF area) {
    CaptionPainter::Layout layout{texts, asked, smallest, area, asked, {}, {}, {}};
    std::vector<QString> lines;
    if (!texts.text.isEmpty()) lines.push_back(texts.text);
    if (!texts.message.isEmpty()) lines.push_back(texts.message);
    FitFont(layout.font, lines, area.width(), smallest);
    painter.setFont(layout.font);
    if (!texts.text.isEmpty())
        layout.text = Place(painter, texts.text, ColumnAlignment(texts.textPos), texts.textPos / 3, area);
    if (!texts.message.isEmpty())
        layout.message =
            Place(painter, texts.message, ColumnAlignment(texts.messagePos), texts.messagePos / 3, area);
    painter.setFont(MarkFont());
    layout.mark = Place(painter, kMark, Qt::AlignRight, 2, area);
    return layout;
}

// Glyphs drawn at a fraction of a pixel are cached for each fraction they land on, so a clock
// whose digits move would keep adding glyphs, each one memory newly taken while the view is drawn.
// Drawing every character it can show at every fraction once, when its font is chosen, leaves the
// cache nothing to add. What this draws is cleared by the caller.
constexpr int kGlyphFractions = 64;
const QString kClockDigits = QStringLiteral("0123456789");

void DrawAtEveryFraction(QPainter& painter, const QFont& font, const QString& chars) {
    QFontMetricsF(font).horizontalAdvance(chars);  // shaped once as well
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid()) return;
    QList<quint32> glyphs = raw.glyphIndexesForString(chars);
    glyphs.removeAll(0);  // drawn by another face, if at all
    if (glyphs.isEmpty()) return;
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    QList<QPointF> at(glyphs.size());
    const double baseline = std::ceil(raw.ascent());
    for (int k = 0; k < kGlyphFractions; ++k) {
        at.fill(QPointF(static_cast<double>(k) / kGlyphFractions, baseline));
        run.setPositions(at);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
}

void Paint(QPainter& painter, const CaptionPainter::Layout& layout, const CCameraData& camera) {
    const CaptionPainter::Texts& texts = layout.texts;
    painter.setFont(layout.font);
    painter.setPen(FromColorRef(camera.m_crTextColor));
    // Both boxes first, then both texts, so a box never covers the other's text.
    if (!texts.text.isEmpty()) FillBackground(painter, layout.text.box, camera);
    if (!texts.message.isEmpty()) FillBackground(painter, layout.message.box, camera);
    if (!texts.text.isEmpty()) painter.drawText(layout.text.layout, layout.text.flags, texts.text);
    if (!texts.message.isEmpty())
        painter.drawText(layout.message.layout, layout.message.flags, texts.message);
    painter.setFont(MarkFont());
    painter.setPen(kMarkColor);
    painter.drawText(layout.mark.layout, layout.mark.flags, kMark);
}
}  // namespace

void DrawCaption(QImage& picture, const CCameraData& camera, int64_t now, double displayScale) {
    CaptionPainter().Draw(picture, camera, now, displayScale);
}

void DrawCaption(Frame& frame, const CCameraData& camera, int64_t now) {
    CaptionPainter().Draw(frame, camera, now);
}

void CaptionPainter::Draw(QImage& picture, const CCameraData& camera, int64_t now, double displayScale) {
    if (picture.isNull()) return;
    const PictureOverlay* overlay = Overlay(picture.size(), camera, now, displayScale);
    if (!overlay) return;
    if (picture.format() != QImage::Format_BGR888) {
        const QImage over(reinterpret_cast<const uchar*>(overlay->pixels.data()), overlay->width,
                          overlay->height, static_cast<qsizetype>(overlay->width) * 4,
                          QImage::Format_ARGB32_Premultiplied);
        QPainter(&picture).drawImage(0, 0, over);
        return;
    }
    for (int y = 0; y < overlay->height; ++y) overlay->LayOverRow(y, picture.scanLine(y), 3, picture.width());
}

void CaptionPainter::Draw(Frame& frame, const CCameraData& camera, int64_t now) {
    if (frame.Empty()) return;
    const PictureOverlay* overlay = Overlay(QSize(frame.width, frame.height), camera, now);
    if (!overlay) return;
    for (int y = 0; y < overlay->height; ++y) overlay->LayOverRow(y, frame.TopRow(y), 3, frame.width);
}

const PictureOverlay* CaptionPainter::Overlay(QSize size, const CCameraData& camera, int64_t now,
                                              double displayScale) {
    // Text needs the fonts of a GUI application; a program without one draws no caption.
    if (size.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    // Asked again for the same caption, as for every picture until its text changes (each second
    // with the time shown, each day with the date alone): nothing to draw.
    const QString clockText = DateTimeText(camera, now);
    const Inputs inputs{size,
                        clockText,
                        displayScale,
                        camera.m_strName,
                        camera.m_strCaptionMessage,
                        camera.m_strFontName,
                        camera.m_bShowName,
                        camera.m_bShowDate,
                        camera.m_bShowTime,
                        camera.m_bShowMessage,
                        camera.m_nDateTimePos,
                        camera.m_nMessagePos,
                        camera.m_nFontSize,
                        camera.m_bFontBold,
                        camera.m_bFontItalic,
                        camera.m_bFontUnderline,
                        camera.m_bFontStrikeOut,
                        camera.m_crTextColor,
                        camera.m_crTextBkColor,
                        camera.m_nBkStyle};
    if (m_inputs && *m_inputs == inputs) return m_answer;
    m_inputs = inputs;
    m_answer = nullptr;

    const std::optional<Texts> texts = Compose(camera, clockText);
    if (!texts) return nullptr;
    const QSizeF area = size;
    const QFont asked = CaptionFont(camera, displayScale);
    const int smallest = SmallestFontSize(camera, displayScale);
    const bool sameLayout = m_laidOut && m_layout.texts == *texts && m_layout.asked == asked &&
                            m_layout.smallest == smallest && m_layout.area == area;
    // A caller may still hold the last overlay: the new one goes where nobody looks.
    if (!m_overlay || m_overlay.use_count() > 1) {
        std::swap(m_overlay, m_spare);
        std::swap(m_canvas, m_spareCanvas);
        if (!m_overlay || m_overlay.use_count() > 1) m_overlay = std::make_shared<PictureOverlay>();
    }
    {
        // The count read above orders nothing. A reference taken and dropped is an acquire on the
        // count the last other holder released (a fence would do, but ThreadSanitizer cannot see
        // fences): its reads are done before the overlay is drawn over.
        const std::shared_ptr<PictureOverlay> acquire = m_overlay;
    }
    PictureOverlay& overlay = *m_overlay;
    if (overlay.width == size.width() && overlay.height == size.height())
        overlay.Clear();
    else
        overlay.Reset(size.width(), size.height());
    // The canvas lives as long as its overlay's pixels: a painter on a new image would set up a
    // paint engine of its own every second.
    if (m_canvas.constBits() != reinterpret_cast<const uchar*>(overlay.pixels.data()) ||
        m_canvas.size() != size)
        m_canvas = QImage(reinterpret_cast<uchar*>(overlay.pixels.data()), size.width(), size.height(),
                          static_cast<qsizetype>(size.width()) * 4, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&m_canvas);
        if (!sameLayout) {
            m_layout = LayOut(painter, *texts, asked, smallest, area);
            m_laidOut = true;
        }
        if (WarmGlyphs(painter, *texts)) std::fill(overlay.pixels.begin(), overlay.pixels.end(), 0u);
        Paint(painter, m_layout, camera);
    }
    overlay.FindSpans();
    ++m_drawn;
    m_answer = &overlay;
    return m_answer;
}

std::shared_ptr<const PictureOverlay> CaptionPainter::SharedOverlay(QSize size, const CCameraData& camera,
                                                                    int64_t now, double displayScale) {
    if (!Overlay(size, camera, now, displayScale)) return nullptr;
    return m_overlay;
}

bool CaptionPainter::WarmGlyphs(QPainter& painter, const Texts& texts) {
    auto warmed = std::find_if(m_warmed.begin(), m_warmed.end(),
                               [&](const auto& font) { return font.first == m_layout.font; });
    if (warmed == m_warmed.end()) warmed = m_warmed.insert(m_warmed.end(), {m_layout.font, QString()});
    QString fresh;
    for (const QString& text : {kClockDigits, texts.text, texts.message})
        for (QChar ch : text)
            if (!warmed->second.contains(ch) && !fresh.contains(ch)) fresh += ch;
    if (fresh.isEmpty()) return false;
    DrawAtEveryFraction(painter, m_layout.font, fresh);
    warmed->second += fresh;
    m_glyphsWarmed += static_cast<uint64_t>(fresh.size());
    return true;
}

QString CaptionPainter::DateTimeText(const CCameraData& camera, int64_t now) {
    const int fields = (camera.m_bShowDate != 0 ? 1 : 0) | (camera.m_bShowTime != 0 ? 2 : 0);
    if (fields == 0) return {};
    if (now != m_clockSecond || fields != m_clockFields) {
        m_clockText = ClockText(camera, now);
        m_clockSecond = now;
        m_clockFields = fields;
    }
    return m_clockText;
}
