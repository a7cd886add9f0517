/*
 * Paints one skin picture from a table entry: its kind, look and glyph choose a painter, which
 * draws the ground and then what stands on it. The glyphs in UnitGlyphs are vector drawings in a
 * unit square, so one drawing serves any size; DrawGlyph places and scales them. Button looks
 * differ by the Plate that PlateFor fills in, and PaintButton draws them all. An entry that cannot
 * be drawn gives a null image and an error text. LabelPixelSize repeats PaintButton's measuring
 * without painting, so the two must change together.
 */
#include "resources/tools/SkinPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QtMath>
#include <algorithm>
#include <functional>
#include <map>

#include "platform/app/ProductFonts.h"
#include "platform/app/StringTable.h"

namespace {
const QColor kBand("#1A1F25");  // window bands and what lies around a button's rounded corners
const QColor kAccent("#5B9BD5");
const QColor kNeutralInk("#C9D2DC");
const QColor kIconInk("#24456B");

// t runs from 0 (all a) to 1 (all b): red 42 towards 201 at 0.38 gives about 102. Alpha is not
// carried over; the result is opaque.
QColor Mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// Matches by prefix, so "record" and "record-stop" share one colour.
QColor InkOf(const std::string& glyph) {
    if (glyph.rfind("record", 0) == 0) return QColor("#E5484D");
    if (glyph.rfind("alert", 0) == 0) return QColor("#F0A43A");
    if (glyph.rfind("monitor", 0) == 0) return QColor("#3CB97F");
    return kNeutralInk;
}

QFont Font(double pixelSize, int weight = QFont::Normal) {
    QFont f = ProductFont(QStringLiteral("Arial"));  // the labels read like the windows' texts
    // Qt refuses a pixel size of 0 or less, hence the floor of 1.
    f.setPixelSize(std::max(1, qRound(pixelSize)));
    f.setWeight(QFont::Weight(weight));
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// Text as a path of the given cap height, centred on (0, 0): scales with the glyph like any shape.
QPainterPath TextPath(const QString& text, double height) {
    QPainterPath path;
    // The outline is taken at 100 pixels and scaled afterwards, because Font() rounds to whole
    // pixels and unit-square heights are below 1.
    path.addText(0, 0, Font(100, QFont::Bold), text);
    QRectF r = path.boundingRect();
    QTransform t;
    // The height divides here, so the text must have a visible outline.
    double s = height / r.height();
    // Calls on a QTransform take effect last to first: the outline is centred on the origin, then
    // scaled.
    t.scale(s, s);
    t.translate(-r.center().x(), -r.center().y());
    return t.map(path);
}

// --- glyphs, drawn in a unit square centred on (0, 0) ----------------------------------------------

struct GlyphPen {
    QColor ink;
    QColor plate;  // colour under the glyph, to cut slashes and lenses out of it
};

// Call it after the glyph it crosses out. The wide stroke in the plate's colour goes first and
// leaves a gap of (0.24 - 0.10) / 2 = 0.07 on each side of the ink.
void Slash(QPainter& p, const GlyphPen& g) {
    QLineF line(-0.40, -0.40, 0.40, 0.40);
    p.setPen(QPen(g.plate, 0.24, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(line);
    p.setPen(QPen(g.ink, 0.10, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(line);
}

void Bell(QPainter& p, const GlyphPen& g) {
    QPainterPath bell;
    bell.moveTo(-0.38, 0.22);
    bell.cubicTo(-0.26, 0.12, -0.28, -0.02, -0.26, -0.12);
    bell.cubicTo(-0.22, -0.36, 0.22, -0.36, 0.26, -0.12);
    bell.cubicTo(0.28, -0.02, 0.26, 0.12, 0.38, 0.22);
    bell.closeSubpath();
    bell.addEllipse(QPointF(0, 0.31), 0.09, 0.08);
    bell.addEllipse(QPointF(0, -0.37), 0.06, 0.06);
    p.setPen(Qt::NoPen);
    p.setBrush(g.ink);
    // simplified() merges the dome, clapper and knob; under the path's default odd-even fill their
    // overlaps would show as holes.
    p.drawPath(bell.simplified());
}

void Broadcast(QPainter& p, const GlyphPen& g) {
    p.setPen(Qt::NoPen);
    p.setBrush(g.ink);
    p.drawEllipse(QPointF(0, 0), 0.09, 0.09);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(g.ink, 0.085, Qt::SolidLine, Qt::RoundCap));
    for (double r : {0.22, 0.38}) {
        QRectF box(-r, -r, 2 * r, 2 * r);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock:
        // this arc spans -40 to 40 degrees, the next one 140 to 220.
        p.drawArc(box, -40 * 16, 80 * 16);
        p.drawArc(box, 140 * 16, 80 * 16);
    }
}

void CircularArrow(QPainter& p, const QColor& ink) {
    // Starts just left of the top and runs 290 degrees clockwise, ending at -190, the same as 170
    // degrees: the left side, a little above the middle. The gap of 70 degrees leaves room for the
    // head.
    const double r = 0.31, start = 100, sweep = -290;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 0.09, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(QRectF(-r, -r, 2 * r, 2 * r), int(start * 16), int(sweep * 16));
    double end = qDegreesToRadians(start + sweep);
    // The sine is negated because y grows downwards on screen while the angles run
    // counter-clockwise.
    QPointF tip(r * std::cos(end), -r * std::sin(end));
    QPointF along(std::sin(end), std::cos(end));  // clockwise tangent on screen
    QPointF out(std::cos(end), -std::sin(end));
    QPolygonF head({tip + along * 0.17, tip + out * 0.15, tip - out * 0.15});
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(head);
}

void Frame(QPainter& p, const GlyphPen& g, const QRectF& box, double aspect) {
    // The tighter side decides: a box of 40 by 30 at aspect 2 allows min(34.4, 39.6), so the frame
    // is 34.4 by 17.2. It is drawn in the box's own pixels, which lets the outline keep at least
    // one pixel.
    double w = std::min(box.width() * 0.86, box.height() * 0.66 * aspect);
    double h = w / aspect;
    QRectF r(box.center().x() - w / 2, box.center().y() - h / 2, w, h);
    QColor fill = g.ink;
    fill.setAlphaF(0.30);
    p.setBrush(fill);
    p.setPen(QPen(g.ink, std::max(1.0, box.height() / 14)));
    p.drawRect(r);
}

using GlyphFn = std::function<void(QPainter&, const GlyphPen&)>;

// Built on the first call and only read after that. A name added here is accepted by KnownGlyph
// and found by DrawGlyph without further changes. Each function gets a painter already centred and
// scaled, and must set the pen and brush it uses, since DrawGlyph sets neither.
const std::map<std::string, GlyphFn>& UnitGlyphs() {
    static const std::map<std::string, GlyphFn> glyphs = {
        {"record",
         [](QPainter& p, const GlyphPen& g) {
             p.setPen(Qt::NoPen);
             p.setBrush(g.ink);
             p.drawEllipse(QPointF(0, 0), 0.34, 0.34);
         }},
        {"record-stop",
         [](QPainter& p, const GlyphPen& g) {
             p.setPen(Qt::NoPen);
             p.setBrush(g.ink);
             p.drawRoundedRect(QRectF(-0.28, -0.28, 0.56, 0.56), 0.07, 0.07);
         }},
        {"alert", Bell},
        {"alert-stop",
         [](QPainter& p, const GlyphPen& g) {
             Bell(p, g);
             Slash(p, g);
         }},
        {"monitor", Broadcast},
        {"monitor-stop",
         [](QPainter& p, const GlyphPen& g) {
             Broadcast(p, g);
             Slash(p, g);
         }},
        {"snapshot",
         [](QPainter& p, const GlyphPen& g) {
             QPainterPath body;
             body.addRoundedRect(QRectF(-0.44, -0.22, 0.88, 0.58), 0.09, 0.09);
             body.addRoundedRect(QRectF(-0.17, -0.34, 0.34, 0.16), 0.04, 0.04);
             p.setPen(Qt::NoPen);
             p.setBrush(g.ink);
             p.drawPath(body.simplified());
             // The lens is cut out by painting the plate's colour over the body; the smaller ink
             // disc then leaves a ring of it.
             p.setBrush(g.plate);
             p.drawEllipse(QPointF(0, 0.07), 0.19, 0.19);
             p.setBrush(g.ink);
             p.drawEllipse(QPointF(0, 0.07), 0.10, 0.10);
         }},
        {"menu",
         [](QPainter& p, const GlyphPen& g) {
             p.setPen(Qt::NoPen);
             p.setBrush(g.ink);
             for (double y : {-0.26, -0.05, 0.16})
                 p.drawRoundedRect(QRectF(-0.38, y, 0.76, 0.11), 0.05, 0.05);
         }},
        {"help",
         [](QPainter& p, const GlyphPen& g) {
             p.setBrush(Qt::NoBrush);
             p.setPen(QPen(g.ink, 0.08));
             p.drawEllipse(QPointF(0, 0), 0.41, 0.41);
             p.setPen(Qt::NoPen);
             p.setBrush(g.ink);
             p.drawPath(TextPath("?", 0.48));
         }},
        {"minimize",
         [](QPainter& p, const GlyphPen& g) {
             p.setPen(Qt::NoPen);
             p.setBrush(g.ink);
             p.drawRoundedRect(QRectF(-0.34, 0.14, 0.68, 0.12), 0.05, 0.05);
         }},
        {"view",
         [](QPainter& p, const GlyphPen& g) {
             p.setPen(Qt::NoPen);
             p.setBrush(g.ink);
             for (double x : {-0.38, 0.04})
                 for (double y : {-0.38, 0.04}) p.drawRoundedRect(QRectF(x, y, 0.34, 0.34), 0.05, 0.05);
         }},
        {"exit",
         [](QPainter& p, const GlyphPen& g) {
             p.setPen(QPen(g.ink, 0.12, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(-0.28, -0.28), QPointF(0.28, 0.28));
             p.drawLine(QPointF(0.28, -0.28), QPointF(-0.28, 0.28));
         }},
        {"left",
         [](QPainter& p, const GlyphPen& g) {
             p.setPen(Qt::NoPen);
             p.setBrush(g.ink);
             p.drawPolygon(QPolygonF({{0.22, -0.34}, {-0.30, 0}, {0.22, 0.34}}));
         }},
        {"right",
         [](QPainter& p, const GlyphPen& g) {
             p.setPen(Qt::NoPen);
             p.setBrush(g.ink);
             p.drawPolygon(QPolygonF({{-0.22, -0.34}, {0.30, 0}, {-0.22, 0.34}}));
         }},
        {"tour", [](QPainter& p, const GlyphPen& g) { CircularArrow(p, g.ink); }},
        {"tour-stop",
         [](QPainter& p, const GlyphPen& g) {
             // The arrow is faded halfway into the plate so that the stop square stands out on it.
             CircularArrow(p, Mix(g.plate, g.ink, 0.5));
             p.setPen(Qt::NoPen);
             p.setBrush(g.ink);
             p.drawRect(QRectF(-0.12, -0.12, 0.24, 0.24));
         }},
        {"log",
         [](QPainter& p, const GlyphPen& g) {
             p.setBrush(Qt::NoBrush);
             p.setPen(QPen(g.ink, 0.08));
             p.drawRoundedRect(QRectF(-0.30, -0.40, 0.60, 0.80), 0.06, 0.06);
             p.setPen(QPen(g.ink, 0.07, Qt::SolidLine, Qt::RoundCap));
             for (double y : {-0.18, 0.0, 0.18}) p.drawLine(QPointF(-0.15, y), QPointF(0.15, y));
         }},
        {"camera",
         [](QPainter& p, const GlyphPen& g) {
             p.setPen(Qt::NoPen);
             p.setBrush(g.ink);
             p.drawRoundedRect(QRectF(-0.44, -0.22, 0.58, 0.44), 0.07, 0.07);
             p.drawPolygon(QPolygonF({{0.12, 0}, {0.44, -0.20}, {0.44, 0.20}}));
         }},
        {"folder",
         [](QPainter& p, const GlyphPen& g) {
             QPainterPath f;
             f.moveTo(-0.42, -0.30);
             f.lineTo(-0.12, -0.30);
             f.lineTo(-0.04, -0.20);
             f.lineTo(0.42, -0.20);
             f.lineTo(0.42, 0.32);
             f.lineTo(-0.42, 0.32);
             f.closeSubpath();
             p.setPen(Qt::NoPen);
             p.setBrush(g.ink);
             p.drawPath(f);
         }},
    };
    return glyphs;
}

// Width over height. PaintButton also looks glyphs up here, to give a frame the whole content area
// instead of a square.
const std::map<std::string, double>& FrameAspects() {
    static const std::map<std::string, double> aspects = {
        {"frame-long", 2.0}, {"frame-middle", 1.55}, {"frame-standard", 1.2}};
    return aspects;
}

// "none", "hand" and "app" are accepted although DrawGlyph draws nothing for them: the last two
// have painters of their own.
bool KnownGlyph(const std::string& glyph) {
    return glyph == "none" || UnitGlyphs().count(glyph) || FrameAspects().count(glyph) || glyph == "hand" ||
           glyph == "app";
}

// Draws `glyph` fitted into `box`.
void DrawGlyph(QPainter& p, const std::string& glyph, const QRectF& box, const GlyphPen& g) {
    if (auto f = FrameAspects().find(glyph); f != FrameAspects().end()) {
        Frame(p, g, box, f->second);
        return;
    }
    auto it = UnitGlyphs().find(glyph);
    if (it == UnitGlyphs().end()) return;
    // The glyph keeps its proportions: in a box of 80 by 30 it gets the 30 by 30 square in the
    // middle.
    double side = std::min(box.width(), box.height());
    // Keeps the scale, pen and brush from leaking into what the caller draws next, such as a
    // label.
    p.save();
    p.translate(box.center());
    p.scale(side, side);
    it->second(p, g);
    p.restore();
}

// --- button plates ------------------------------------------------------------------------------------

struct Plate {
    // The gradient's two ends, the outline, and the colour of glyph and label.
    QColor top, bottom, border, ink;
    double shift = 0;  // a pressed plate moves its content down
    bool highlight = false;
};

// Also serves as the test for a button look: false, with `out` untouched, lets PaintSkin go on to
// its error.
bool PlateFor(const std::string& look, const QColor& ink, Plate& out) {
    if (look == "normal") {
        out = {QColor("#2E3640"), QColor("#242A32"), QColor("#3D4754"), ink, 0, true};
    } else if (look == "hover") {
        out = {QColor("#3B4654"), QColor("#2E3743"), kAccent, ink.lighter(125), 0, true};
    } else if (look == "pressed") {
        out = {QColor("#14181C"), QColor("#1C2127"), QColor("#0D1013"), ink.darker(118), 1, false};
    } else if (look == "disabled") {
        // The glyph's own colour is dropped here, so disabled buttons look alike whatever they do.
        out = {QColor("#1F2329"), QColor("#1F2329"), QColor("#2A3038"), QColor("#4F5762"), 0, false};
    } else if (look == "selected") {
        out = {QColor("#2C5279"), QColor("#213F5E"), kAccent, QColor("#F2F5F8"), 0, true};
    } else if (look == "active") {
        // The glyph's colour tints the plate itself, a record button turning reddish, so the
        // content goes near-white to stay readable.
        out = {Mix(QColor("#2A3038"), ink, 0.38),
               Mix(QColor("#22272E"), ink, 0.26),
               ink,
               QColor("#F4F6F8"),
               0,
               true};
    } else if (look == "ghost") {
        out = {QColor("#252A31"),
               QColor("#252A31"),
               QColor("#323A44"),
               Mix(QColor("#252A31"), ink, 0.55),
               0,
               false};
    } else {
        return false;
    }
    return true;
}

// The label's pixel size on a face of w by h: labelpx= when the row's buttons share one size (so
// neighbours read alike), else as large as fits, down to 9 pixels; 0 when it does not fit.
int LabelSize(const SkinEntry& e, double w, double h, double glyphSide) {
    // A badge takes the label's place, so an entry with both counts as having no label.
    const QString label = QString::fromStdString(e.Option("label"));
    if (label.isEmpty() || !e.Option("badge").empty()) return 0;
    const bool glyph = e.glyph != "none";
    const double side = glyph ? std::min(glyphSide, h * 0.58) : 0.0;
    const double gap = glyph ? std::clamp(h * 0.2, 3.0, 6.0) : 0.0;
    const int given = e.IntOption("labelpx", 0);
    // A face 24 high starts at 24 * 0.48 = 11.52, rounded to 12, and tries 12, 11, 10 and 9. A
    // given size is tried once and not shrunk, and one below 9 never enters the loop, which gives
    // 0.
    for (int size = given > 0 ? given : qRound(std::clamp(h * 0.48, 9.0, 13.0)); size >= 9; --size) {
        if (side + gap + QFontMetricsF(Font(size, QFont::DemiBold)).horizontalAdvance(label) <= w - 6)
            return size;
        if (given > 0) return 0;
    }
    return 0;
}

double FaceInset(const SkinEntry& e) {
    // At most half the height goes to the inset, so a picture 30 high keeps a face of at least 15.
    return std::clamp(e.IntOption("inset", 0), 0, e.height / 2);
}

// Paints the band, the face and its edge line, then one kind of content: the badge with its glyph,
// else glyph and label, else a frame, else the glyph alone. The first that applies returns.
void PaintButton(QPainter& p, const SkinEntry& e, const Plate& plate) {
    // A button placed at (or above) the window's top edge keeps its face clear of it: the rows above
    // the face are the band's.
    const double inset = FaceInset(e);
    const double w = e.width, h = e.height - inset;
    p.fillRect(QRectF(0, 0, w, e.height), kBand);
    // From here on (0, 0) is the face's top left corner and h the face's height, without the
    // inset.
    p.translate(0, inset);
    // The face's rounded corners smooth a hair into the rows above; those stay the band's.
    if (inset > 0) p.setClipRect(QRectF(0, 0, w, h));
    double radius = std::min(4.0, std::min(w, h) / 4.0);
    // The half pixel puts the one-pixel outline on whole pixels; on whole coordinates antialiasing
    // would spread it over two.
    QRectF body(0.5, 0.5, w - 1, h - 1);
    QLinearGradient grad(0, 0, 0, h);
    grad.setColorAt(0, plate.top);
    grad.setColorAt(1, plate.bottom);
    p.setPen(QPen(plate.border, 1));
    p.setBrush(grad);
    p.drawRoundedRect(body, radius, radius);
    // A light line under the top edge makes the plate look raised, the dark one below makes it
    // look sunk. It starts and ends clear of the rounded corners, and a face of 8 pixels or less
    // has no room for it.
    if (plate.highlight && h > 8) {
        p.setPen(QPen(plate.top.lighter(122), 1));
        p.drawLine(QPointF(radius + 0.5, 1.5), QPointF(w - radius - 0.5, 1.5));
    } else if (plate.shift > 0 && h > 8) {
        p.setPen(QPen(QColor("#0A0C0F"), 1));
        p.drawLine(QPointF(radius + 0.5, 1.5), QPointF(w - radius - 0.5, 1.5));
    }

    // The cut-out colour is the middle of the gradient, close to what lies behind a centred glyph.
    GlyphPen pen{plate.ink, Mix(plate.top, plate.bottom, 0.5)};
    // The shift moves the area down without shrinking it, so a pressed button's content keeps its
    // size.
    QRectF content(3, 2 + plate.shift, w - 6, h - 4);
    const QString label = QString::fromStdString(e.Option("label"));
    const QString badge = QString::fromStdString(e.Option("badge"));
    const double glyphSide = std::min(content.height() * 0.86, content.width());

    if (!badge.isEmpty()) {
        // Delayed starts: the action's glyph with the delay in seconds at its lower right.
        QFont f = Font(std::clamp(h * 0.45, 8.0, 11.0), QFont::Bold);
        QFontMetricsF fm(f);
        double bw = fm.horizontalAdvance(badge);
        // The badge may cover a corner of the glyph: with content 20 by 24 and a badge 10 wide,
        // the side is min(19.2, 20 - 7) = 13, and the badge's box begins at 9.
        double side = std::min(content.height() * 0.80, content.width() - bw * 0.7);
        DrawGlyph(p, e.glyph, QRectF(content.left(), content.top(), side, side), pen);
        p.setFont(f);
        p.setPen(plate.ink.lighter(115));
        p.drawText(QRectF(content.right() - bw - 1, content.bottom() - fm.height() + 2, bw + 2, fm.height()),
                   Qt::AlignRight | Qt::AlignBottom, badge);
        return;
    }
    if (const int size = LabelSize(e, w, h, glyphSide); size > 0) {
        // Glyph and label side by side; else the glyph alone. Without a glyph the label alone stands
        // in the middle.
        const bool glyph = e.glyph != "none";
        // Must stay the same sums as in LabelSize, or a label measured as fitting would run over
        // the edge.
        const double side = glyph ? std::min(glyphSide, h * 0.58) : 0.0;
        const double gap = glyph ? std::clamp(h * 0.2, 3.0, 6.0) : 0.0;
        {
            const QFont f = Font(size, QFont::DemiBold);
            const double lw = QFontMetricsF(f).horizontalAdvance(label);
            // Glyph, gap and label are centred as one: 14 + 5 + 40 is 59 wide, so around a centre
            // of 50 it starts at 20.5.
            const double x = content.center().x() - (side + gap + lw) / 2;
            DrawGlyph(p, e.glyph, QRectF(x, content.center().y() - side / 2, side, side), pen);
            p.setFont(f);
            p.setPen(plate.ink);
            p.drawText(QRectF(x + side + gap, content.top(), lw + 2, content.height()), Qt::AlignVCenter,
                       label);
            return;
        }
    }
    // A frame works out its own proportions, so it gets the whole area rather than a square.
    if (FrameAspects().count(e.glyph)) {
        DrawGlyph(p, e.glyph, content, pen);
        return;
    }
    DrawGlyph(p, e.glyph,
              QRectF(content.center().x() - glyphSide / 2, content.center().y() - glyphSide / 2, glyphSide,
                     glyphSide),
              pen);
}

// --- the other looks ----------------------------------------------------------------------------------

// plate=x,y,w,h,#rgb: a plate of the colour something drawn on the window is painted in (a control,
// the blanked countdown), so it sits on the plate instead of standing out as a box of its own.
void DrawPlateOption(QPainter& p, const SkinEntry& e) {
    const QStringList plate = QString::fromStdString(e.Option("plate")).split(',');
    // An entry without the option splits into a single empty piece and ends here, so callers need
    // no check of their own.
    if (plate.size() != 5) return;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(plate[4].trimmed()));
    p.drawRoundedRect(
        QRectF(plate[0].toDouble(), plate[1].toDouble(), plate[2].toDouble(), plate[3].toDouble()), 4, 4);
    p.restore();
}

void PaintBackground(QPainter& p, const SkinEntry& e) {
    const int w = e.width, h = e.height;
    const int top = e.IntOption("top", 32), bottom = e.IntOption("bottom", 32);
    QLinearGradient grad(0, 0, 0, h);
    grad.setColorAt(0, QColor("#13171C"));
    grad.setColorAt(1, QColor("#0E1115"));
    // The fills go from back to front: the bands cover the gradient, and the lines, accent and
    // border go over both.
    p.fillRect(0, 0, w, h, grad);
    p.fillRect(0, 0, w, top, kBand);
    p.fillRect(0, h - bottom, w, bottom, kBand);
    p.fillRect(0, top, w, 1, QColor("#262D36"));
    // Lies just inside the lower band: with a height of 600 and a band of 32, the band begins at
    // row 568 and this line is row 567.
    p.fillRect(0, h - bottom - 1, w, 1, QColor("#262D36"));
    QColor accent = kAccent;
    accent.setAlphaF(0.7);
    p.fillRect(0, 0, w, 2, accent);
    p.setPen(QColor("#2A313A"));
    p.setBrush(Qt::NoBrush);
    // An outline reaches past its rectangle's size, so the - 1 keeps its right and bottom sides
    // inside the picture.
    p.drawRect(0, 0, w - 1, h - 1);
    // title=1 writes the product title; any other text is written as it stands.
    if (const std::string option = e.Option("title"); !option.empty() && option != "0") {
        QString title =
            QString::fromStdString(option == "1" ? LoadStringResource(IDS_PRODUCT_TITLE) : option);
        QFont f = Font(11);
        p.setFont(f);
        // The middle of the band below the two accent rows: 17 for a band of 32.
        double cy = 2 + (top - 2) / 2.0;
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawEllipse(QPointF(16, cy), 3.5, 3.5);
        p.setPen(QColor("#8A96A3"));
        p.drawText(QRectF(26, cy - 10, w / 3.0, 20), Qt::AlignVCenter, title);
    }
    DrawPlateOption(p, e);
}

void PaintPanel(QPainter& p, const SkinEntry& e) {
    const int w = e.width, h = e.height, header = e.IntOption("header", 40);
    p.fillRect(0, 0, w, h, QColor("#171B21"));
    QLinearGradient grad(0, 0, 0, header);
    grad.setColorAt(0, QColor("#232A33"));
    grad.setColorAt(1, QColor("#1C2128"));
    p.fillRect(0, 0, w, header, grad);
    QColor accent = kAccent;
    accent.setAlphaF(0.6);
    // Takes the header's last row, so the body still starts at row `header`.
    p.fillRect(0, header - 1, w, 1, accent);
    // A body in the colour the dialog gives its labels, so they share one background.
    const QColor body(QString::fromStdString(e.Option("body")));
    // A missing or unreadable colour is invalid and leaves the fill from above.
    if (body.isValid()) p.fillRect(0, header, w, h - header, body);
    // The dialog's heading in its band, so the band is not an empty bar.
    const QString label = QString::fromStdString(e.Option("label"));
    if (!label.isEmpty() && header >= 24) {
        QFont f = p.font();
        f.setBold(true);
        // Grows with the header up to 18 pixels: a band of 24 gives 10, the default 40 gives 18.
        f.setPixelSize(std::min(18, header * 9 / 20));
        p.setFont(f);
        p.setPen(QColor("#E6EAF0"));
        p.drawText(QRectF(16, 0, w - 32, header - 1), Qt::AlignLeft | Qt::AlignVCenter, label);
    }
    DrawPlateOption(p, e);
    // The border comes after the body and the plate so that neither covers it.
    p.setPen(QColor("#2A313A"));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, w - 1, h - 1);
}

void PaintCountdownPlate(QPainter& p, const SkinEntry& e) {
    // PaintSkin has already refused an entry whose colour is not valid.
    const QColor color(QString::fromStdString(e.Option("color")));
    const int textx = e.IntOption("textx", 0);
    p.fillRect(0, 0, e.width, e.height, color);
    // With textx 40 the zone is 34 wide and the darker strip 36, which ends 4 pixels before the
    // digits. On a plate 32 high the glyph's side is then min(30, 26) = 26. A textx below 18
    // leaves no room, and the plate stays plain.
    const double zone = textx - 6;  // the digits start at textx on the plain colour
    if (e.glyph == "none" || zone < 12) return;
    p.fillRect(QRectF(0, 0, zone + 2, e.height), color.darker(122));
    double side = std::min(zone - 4, e.height - 6.0);
    QRectF box((zone + 2 - side) / 2, (e.height - side) / 2, side, side);
    // Cuts in the glyph must match the strip it stands on, not the plate's plain colour.
    DrawGlyph(p, e.glyph, box, {QColor("#FFFFFF"), color.darker(122)});
}

void PaintSelection(QPainter& p, const SkinEntry& e) {
    QLinearGradient grad(0, 0, 0, e.height);
    grad.setColorAt(0, QColor("#D6E8FA"));
    grad.setColorAt(1, QColor("#B6D3F1"));
    p.fillRect(0, 0, e.width, e.height, grad);
    p.fillRect(0, 0, e.width, 1, QColor("#EAF3FD"));
}

void PaintBand(QPainter& p, const SkinEntry& e) {
    QLinearGradient grad(0, 0, 0, e.height);
    grad.setColorAt(0, QColor("#B4C6D9"));
    grad.setColorAt(1, QColor("#8FA7C0"));
    p.fillRect(0, 0, e.width, e.height, grad);
    p.fillRect(e.width - 2, 0, 2, e.height, kAccent);
}

void PaintHandCursor(QPainter& p, const SkinEntry& e) {
    // Drawn for 32 x 32 and scaled to the entry; the hotspot in the table is the fingertip.
    p.scale(e.width / 32.0, e.height / 32.0);
    QPainterPath hand;
    hand.addRoundedRect(QRectF(10, 2, 5, 16), 2.5, 2.5);      // index finger
    hand.addRoundedRect(QRectF(14.5, 10, 4.5, 9), 2.2, 2.2);  // folded fingers
    hand.addRoundedRect(QRectF(18.5, 11, 4.5, 9), 2.2, 2.2);
    hand.addRoundedRect(QRectF(22.5, 12.5, 4, 8), 2, 2);
    hand.addRoundedRect(QRectF(8.5, 14, 18, 14), 5, 5);  // palm
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(-3, -2.2, 9, 4.4), 2.2, 2.2);
    QTransform t;
    // The thumb is turned by 40 degrees about its own origin first and only then moved to the
    // palm's edge; the other order would swing it away.
    t.translate(8, 19);
    t.rotate(40);
    hand.addPath(t.map(thumb));
    p.setPen(QPen(Qt::black, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    // Joined into one shape first, so the black pen follows the outer edge and does not draw the
    // seams between fingers and palm.
    p.drawPath(hand.simplified());
}

void PaintAppIcon(QPainter& p, const SkinEntry& e) {
    // Drawn for 64 x 64; the pen is scaled too, so at 32 pixels the two-wide outline is one pixel.
    p.scale(e.width / 64.0, e.height / 64.0);
    p.setPen(QPen(kAccent, 2));
    p.setBrush(QColor("#1F2630"));
    p.drawRoundedRect(QRectF(4, 4, 56, 56), 12, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(32, 34), 17, 17);
    p.setBrush(QColor("#0E1115"));
    p.drawEllipse(QPointF(32, 34), 12, 12);
    p.setBrush(QColor("#3A6D9C"));
    p.drawEllipse(QPointF(28, 30), 3.5, 3.5);
    p.setBrush(QColor("#E5484D"));
    p.drawEllipse(QPointF(47, 16), 5, 5);
}

// A list's item icon: the glyph in a dark ink on a white rim a little larger than it, so it reads
// on a white list and on the dark blue of a selected row alike.
void PaintGlyphIcon(QPainter& p, const SkinEntry& e) {
    const QRectF all(0, 0, e.width, e.height);
    const double rim = 1.5;
    // A 16-pixel icon gets a white copy 19 pixels wide beneath it. What reaches past the picture's
    // edge is cut off.
    DrawGlyph(p, e.glyph, all.adjusted(-rim, -rim, rim, rim), GlyphPen{Qt::white, Qt::white});
    DrawGlyph(p, e.glyph, all, GlyphPen{kIconInk, Qt::white});
}
}  // namespace

// Checks the glyph, prepares the ground, lets the one matching painter draw, and attaches the
// hotspot to a cursor. A null image means failure; `error` is written only then.
QImage PaintSkin(const SkinEntry& e, std::string& error) {
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(e.line) + " (id " + std::to_string(e.id) + "): " + what;
        return QImage();
    };
    if (!KnownGlyph(e.glyph)) return fail("unknown glyph '" + e.glyph + "'");
    const bool opaque = e.kind == "jpeg" || e.kind == "bitmap";
    QImage image(e.width, e.height, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds arbitrary memory, so it must be filled before painting. Cursors and icons
    // start transparent; the opaque kinds start in the band's colour.
    image.fill(opaque ? kBand : QColor(Qt::transparent));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    Plate plate;
    if (e.kind == "cursor" && e.glyph == "hand") {
        PaintHandCursor(p, e);
    } else if (e.kind == "icon" && e.glyph == "app") {
        PaintAppIcon(p, e);
    } else if (e.kind == "icon" && UnitGlyphs().count(e.glyph)) {
        PaintGlyphIcon(p, e);
    } else if (e.kind == "bitmap" && e.look == "selection") {
        PaintSelection(p, e);
    } else if (e.kind == "bitmap" && e.look == "band") {
        PaintBand(p, e);
    } else if (e.kind == "jpeg" && e.look == "background") {
        PaintBackground(p, e);
    } else if (e.kind == "jpeg" && e.look == "panel") {
        PaintPanel(p, e);
    } else if (e.kind == "jpeg" && e.look == "plate") {
        // Checked here because PaintCountdownPlate fills with this colour without looking at it.
        if (!QColor(QString::fromStdString(e.Option("color"))).isValid())
            return fail("a plate needs color=#rrggbb");
        // The next test calls PlateFor, which fills `plate` as well as answering, so PaintButton
        // may rely on it.
        PaintCountdownPlate(p, e);
    } else if (e.kind == "jpeg" && PlateFor(e.look, InkOf(e.glyph), plate)) {
        PaintButton(p, e, plate);
    } else {
        return fail("no " + e.kind + " look '" + e.look + "' with glyph '" + e.glyph + "'");
    }
    // The painter has to let go of the image before its text is set and it is handed back.
    p.end();
    if (e.kind == "cursor") {
        auto comma = e.Option("hotspot").find(',');
        if (comma == std::string::npos) return fail("a cursor needs hotspot=x,y");
        // PNG has no field for a hotspot, so it travels in the picture as text under this key.
        image.setText("hotspot", QString::fromStdString(e.Option("hotspot")));
    }
    return image;
}

// Tells the size PaintButton would choose, 0 when it would leave the label out. The 4 and 6 are
// the margins of its content area: a face of 80 by 30 gives a glyph side of min(26 * 0.86, 74) =
// 22.36.
int LabelPixelSize(const SkinEntry& e) {
    const double w = e.width, h = e.height - FaceInset(e);
    const double glyphSide = std::min((h - 4) * 0.86, w - 6);
    return LabelSize(e, w, h, glyphSide);
}
