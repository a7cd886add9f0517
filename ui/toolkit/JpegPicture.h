#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <string_view>

// One decoded picture, from the programs' "JPEG" resources or from any picture bytes, rendered into a
// rectangle at natural size, fitted or stretched. Pictures from the resources are shared with the
// registry, which also keeps their scaled copies; others keep their own last scaled copy. UI thread.
class CJpegPicture {
public:
    enum Mode { kNaturalCentred = 0, kFitted = 1, kStretched = 2 };  // any other mode stretches too
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

    // Each load first drops the picture held, so a failed load leaves the object empty.
    // `type` "JPEG" is the one resource type of pictures; any other gives 0. Returns 1 or 0.
    int LoadFromResource(int id, std::string_view type = "JPEG");
    // The whole file from its start; 0 for a read error, a file over kMaxFileBytes or undecodable bytes.
    int LoadFromFile(QIODevice& file);
    int LoadFromMemory(const QByteArray& bytes);

    bool IsEmpty() const { return m_image.isNull(); }
    int ResourceId() const { return m_id; }  // -1 unless loaded from the resources
    const QImage& Image() const { return m_image; }
    // Width and height in device pixels; (0, 0) without a picture.
    QSize GetSizeInPixels() const;

    // Where a picture of `picture` size lands in (left, top, right, bottom) by `mode`. An all-zero
    // rectangle means the picture's own size at (0, 0). Mode 0 centres at natural size (overhanging a
    // smaller rectangle evenly), mode 1 fits keeping the aspect ratio and centres, with the inset halved
    // with truncation and taken from both sides; other modes fill the rectangle.
    static QRect TargetRect(QSize picture, int left, int top, int right, int bottom, int mode);

    // Draws the picture into its TargetRect; 1 when drawn, 0 without a picture or with nothing to cover.
    int Render(QPainter& painter, int left, int top, int right, int bottom, int mode) const;
    int Render(QPainter& painter, const QRect& area, int mode) const;
    // Draws the part `source` (picture pixels) into `target`; 0 without a picture.
    int RenderPart(QPainter& painter, const QRect& target, const QRect& source) const;

private:
    void Clear();
    QImage Scaled(QSize size) const;

    QImage m_image;
    int m_id = -1;
    mutable QImage m_scaled;
};
