#include "engine/display/PaneFit.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/media/CpuForms.h"

#ifdef KV_CPU_X86
#include <immintrin.h>
#endif

namespace {
// Which source pixel each pane pixel shows, as the painter stretches a picture: the pixel under
// the pane pixel's centre, the lower one where the centre falls on a border between two. The
// painter finds a row's exactly but steps along the row in 16.16 fixed point, which the columns
// follow to show the very same pixels.
std::vector<int> NearestColumns(int from, int to) {
    const double step = static_cast<double>(from) / to;
    const auto increment = static_cast<int64_t>(step * 65536);
    int64_t at = static_cast<int64_t>(std::ceil(step * 0.5 * 65536)) - 1;
    std::vector<int> columns(static_cast<size_t>(to));
    for (int& c : columns) {
        c = static_cast<int>(std::clamp<int64_t>(at >> 16, 0, from - 1));
        at += increment;
    }
    return columns;
}

std::vector<int> NearestRows(int from, int to) {
    std::vector<int> rows(static_cast<size_t>(to));
    for (int64_t y = 0; y < to; ++y) {
        const int64_t centre = (2 * y + 1) * from, twice = 2 * static_cast<int64_t>(to);
        rows[static_cast<size_t>(y)] =
            static_cast<int>(std::clamp<int64_t>((centre + twice - 1) / twice - 1, 0, from - 1));
    }
    return rows;
}

// Where each pane pixel's source lies, for one picture size, pane size and mirroring: the same for
// every picture of a camera and, in a view of equal panes, for every camera, so they are worked out
// when one of those changes, not for every picture.
struct FitTables {
    int fromWidth = 0, fromHeight = 0;
    QSize size;
    bool mirror = false;
    std::vector<int> rows;     // per pane row, the picture's row
    std::vector<int> offsets;  // per pane column, the byte in a picture's row

    const FitTables& For(const PaneFit::Rows& shown, QSize paneSize) {
        const ConstBgrView& picture = shown;
        if (picture.width == fromWidth && picture.height == fromHeight && paneSize == size &&
            shown.mirror == mirror)
            return *this;
        fromWidth = picture.width;
        fromHeight = picture.height;
        size = paneSize;
        mirror = shown.mirror;
        rows = NearestRows(picture.height, paneSize.height());
        const std::vector<int> columns = NearestColumns(picture.width, paneSize.width());
        offsets.resize(columns.size());
        for (size_t x = 0; x < columns.size(); ++x)
            offsets[x] = 3 * (shown.mirror ? picture.width - 1 - columns[x] : columns[x]);
        return *this;
    }
};

// out[x] := the pixel at in + offset[x] as 0xFFRRGGBB, reading the byte after each pixel too.
void PickPixelsPortable(const uchar* in, const int* offset, uint32_t* out, int width) {
    for (int x = 0; x < width; ++x) {
        uint32_t v;
        std::memcpy(&v, in + offset[x], sizeof v);
        out[x] = v | 0xFF000000u;
    }
}

#ifdef KV_CPU_X86
// Eight pixels a gather: the view timer's fit takes about a quarter less time than one by one.
KV_AVX2 void PickPixelsAvx2(const uchar* in, const int* offset, uint32_t* out, int width) {
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offset + x));
        const __m256i v = _mm256_i32gather_epi32(reinterpret_cast<const int*>(in), at, 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_or_si256(v, opaque));
    }
    PickPixelsPortable(in, offset + x, out + x, width - x);
}
#endif

using PickPixels = void (*)(const uchar*, const int*, uint32_t*, int);

PickPixels ChoosePickPixels() {
#ifdef KV_CPU_X86
    if (ChosenCpuForms().paneFit == CpuForm::Avx2) return PickPixelsAvx2;
#endif
    return PickPixelsPortable;
}

// A new buffer every picture would cost the allocator more than the stretch itself.
QImage Reused(QImage reuse, QSize size) {
    return reuse.size() == size && reuse.format() == QImage::Format_RGB32 && reuse.isDetached()
               ? std::move(reuse)
               : QImage(size, QImage::Format_RGB32);
}
}  // namespace

QImage PaneFit::Fit(const QImage& picture, QSize size, QImage reuse) {
    if (picture.isNull() || size.isEmpty()) return {};
    if (picture.format() == QImage::Format_BGR888)
        return Fit(Rows{{picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine()}},
                   nullptr, size, std::move(reuse));
    // Not a camera's picture: the painter stretches it.
    QImage fitted = Reused(std::move(reuse), size);
    fitted.fill(Qt::black);
    QPainter p(&fitted);
    p.drawImage(fitted.rect(), picture);
    return fitted;
}

void PaneFit::FitOverlay(const PictureOverlay& overlay, QSize size, PictureOverlay& fitted) {
    fitted.Reset(size.width(), size.height());
    if (overlay.width <= 0 || fitted.width <= 0) return;
    const std::vector<int> columns = NearestColumns(overlay.width, size.width());
    const std::vector<int> rows = NearestRows(overlay.height, size.height());
    for (int y = 0; y < fitted.height; ++y) {
        const int row = rows[static_cast<size_t>(y)];
        const auto [first, end] = overlay.spans[static_cast<size_t>(row)];
        if (first >= end) continue;
        const uint32_t* in = overlay.Row(row);
        uint32_t* out = fitted.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(fitted.width);
        for (int x = 0; x < fitted.width; ++x) {
            const int column = columns[static_cast<size_t>(x)];
            if (column >= first && column < end) out[x] = in[column];
        }
    }
    fitted.FindSpans();
}

QImage PaneFit::Fit(const Rows& shown, const PictureOverlay* fittedOverlay, QSize size, QImage reuse) {
    const ConstBgrView& picture = shown;
    if (!picture.data || picture.width <= 0 || picture.height <= 0 || size.isEmpty()) return {};
    const PictureOverlay* overlay =
        fittedOverlay && fittedOverlay->width == size.width() && fittedOverlay->height == size.height()
            ? fittedOverlay
            : nullptr;
    QImage fitted = Reused(std::move(reuse), size);
    // Each thread that fits keeps its own.
    thread_local FitTables kept;
    const FitTables& tables = kept.For(shown, size);
    const std::vector<int>& rows = tables.rows;
    // Blue, green, red and the next byte read at once are the pixel's 0xXXRRGGBB. Every row has a
    // next byte after its last pixel but the row stored last, read a byte at a time.
    const uchar* storedLast = picture.stride < 0 ? picture.data : picture.Row(picture.height - 1);
    const size_t rowBytes = static_cast<size_t>(picture.width) * 3;
    static const PickPixels pick = ChoosePickPixels();
    for (int y = 0; y < size.height(); ++y) {
        const int row = rows[static_cast<size_t>(y)];
        auto* out = reinterpret_cast<uint32_t*>(fitted.scanLine(y));
        const uchar* in = picture.Row(row);
        // The frame was just written on another core: ask for the next row while this one is read.
        if (y + 1 < size.height() && rows[static_cast<size_t>(y) + 1] != row) {
            const uchar* next = picture.Row(rows[static_cast<size_t>(y) + 1]);
            for (size_t b = 0; b < rowBytes; b += 64) __builtin_prefetch(next + b);
        }
        const int* offset = tables.offsets.data();
        if (in != storedLast) {
            pick(in, offset, out, size.width());
        } else {
            for (int x = 0; x < size.width(); ++x) {
                const uchar* bgr = in + offset[x];
                out[x] = 0xFF000000u | static_cast<uint32_t>(bgr[2]) << 16 |
                         static_cast<uint32_t>(bgr[1]) << 8 | bgr[0];
            }
        }
        // 0xFFRRGGBB in memory is blue, green, red, then the alpha the blend leaves alone.
        if (overlay) overlay->LayOverRow(y, reinterpret_cast<uint8_t*>(out), 4, size.width());
    }
    return fitted;
}

QImage& PaneFit::Spare(std::span<QImage> kept) {
    auto spare = std::find_if(kept.begin(), kept.end(), [](const QImage& p) { return p.isDetached(); });
    if (spare == kept.end()) {
        std::rotate(kept.begin(), kept.begin() + 1, kept.end());
        spare = kept.end() - 1;
        *spare = QImage();
    }
    return *spare;
}
