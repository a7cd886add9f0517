#pragma once
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/media/PictureOverlay.h"

class CCameraData;
class QPainter;
struct Frame;

// The caption a camera prints on its pictures: its name, the date and time and a message, each at
// one of nine positions (0 top left .. 8 bottom right, row by row) on a solid, translucent or no
// box, and the maker's mark in the lower right corner. With no name, date, time or message nothing
// at all is drawn. Needs a QGuiApplication (fonts); any thread, touching only the caller's picture
// and camera copy.

// Draws the caption laid out in the whole picture; `now` (seconds since 1970) is shown in local
// time. A null picture is left alone. A picture that will be shown `displayScale` times its size
// gets its font scaled by the inverse, so the caption keeps its size on screen; either way the
// font shrinks until each text fits the picture's width on one line, but one shown smaller than
// its picture no further than a size still read on screen (8 pixels): there a longer text wraps.
void DrawCaption(QImage& picture, const CCameraData& camera, int64_t now, double displayScale = 1.0);
// The same on a frame (bottom row first), such as a frame about to be recorded.
void DrawCaption(Frame& frame, const CCameraData& camera, int64_t now);

// DrawCaption for one camera's stream of pictures: it keeps the caption it drew as an overlay, so
// the next picture of the same size, settings and second is captioned by laying that over it,
// without drawing text again. The pictures are the same DrawCaption draws. One per camera, used
// by one thread at a time.
class CaptionPainter {
public:
    void Draw(QImage& picture, const CCameraData& camera, int64_t now, double displayScale = 1.0);
    void Draw(Frame& frame, const CCameraData& camera, int64_t now);
    // The caption of a picture of `size`, to lay over it; null when the camera shows none (or
    // there are no fonts). Valid until the next call.
    const PictureOverlay* Overlay(QSize size, const CCameraData& camera, int64_t now,
                                  double displayScale = 1.0);
    // The same, shared: it stays as it is while the caller holds it, on any thread (the painter
    // draws the next one elsewhere).
    std::shared_ptr<const PictureOverlay> SharedOverlay(QSize size, const CCameraData& camera, int64_t now,
                                                        double displayScale = 1.0);

    // What a caption shows: composed from the camera's settings at one second.
    struct Texts {
        QString text;     // name, date and time; with the message when they share a position
        QString message;  // the message in a box of its own; empty when none
        int textPos = 0, messagePos = 0;
        bool operator==(const Texts&) const = default;
    };
    // One piece of text laid out in the picture: aligned by its column, then moved down by its row.
    struct Placed {
        QRectF box;     // what the text covers, filled as its background
        QRectF layout;  // the area moved by the row, where the text is drawn
        int flags = 0;
    };
    struct Layout {
        Texts texts;  // what it was laid out for
        QFont asked;
        int smallest = 0;  // the pixel size the fit stops at
        QSizeF area;
        QFont font;  // `asked`, shrunk to fit the area's width
        Placed text, message, mark;
    };

    // Everything of a call the overlay depends on: the same again is answered with the kept overlay.
    struct Inputs {
        QSize size;
        QString clockText;  // the date and time as shown
        double displayScale = 0;
        std::string name, message, fontName;
        int showName = 0, showDate = 0, showTime = 0, showMessage = 0, textPos = 0, messagePos = 0;
        int fontSize = 0, bold = 0, italic = 0, underline = 0, strikeOut = 0;
        int32_t textColour = 0, boxColour = 0;
        int boxStyle = 0;
        bool operator==(const Inputs&) const = default;
    };
    // Counts the overlays drawn: it changes whenever Overlay answers with a different picture.
    uint64_t OverlaysDrawn() const { return m_drawn; }
    // Counts the characters whose glyphs were made ready at every fraction of a pixel: each is
    // made once per font for as long as the painter is kept.
    uint64_t GlyphsWarmed() const { return m_glyphsWarmed; }

private:
    QString DateTimeText(const CCameraData& camera, int64_t now);
    // Draws the characters of `texts` not drawn before in the laid-out font at every fraction of a
    // pixel; true when it drew any.
    bool WarmGlyphs(QPainter& painter, const Texts& texts);

    int64_t m_clockSecond = -1;
    int m_clockFields = -1;  // the date and time flags it was read for
    QString m_clockText;
    Layout m_layout;
    bool m_laidOut = false;
    std::optional<Inputs> m_inputs;  // of the last answer
    const PictureOverlay* m_answer = nullptr;
    std::shared_ptr<PictureOverlay> m_overlay;        // the last drawn
    std::shared_ptr<PictureOverlay> m_spare;          // the one before, drawn over again once let go
    QImage m_canvas, m_spareCanvas;                   // the overlays' pixels, painted on
    std::vector<std::pair<QFont, QString>> m_warmed;  // WarmGlyphs' fonts and the characters it drew
    uint64_t m_drawn = 0;
    uint64_t m_glyphsWarmed = 0;
};
