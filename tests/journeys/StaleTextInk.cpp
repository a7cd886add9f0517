// Prints the ink of the stale mark's text as kelview's panes draw it on this display (the same
// fonts, the same drawing), one block per time given in seconds since 1970: a line with the time,
// then rows of '#' (ink) and '.' cropped to the ink, then an empty line. The journeys compare a
// pane's pixels with it, which no screenshot of the text alone could prove.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

#include "ui/toolkit/Theme.h"
#include "viewer/StaleMark.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ApplyProductTheme(app);  // kelview's faces, as it draws with them
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    for (int i = 1; i < argc; ++i) {
        const long long since = std::atoll(argv[i]);
        QImage image(800, 200, QImage::Format_RGB32);
        image.setDotsPerMeterX(static_cast<int>(dpi / 0.0254 + 0.5));
        image.setDotsPerMeterY(static_cast<int>(dpi / 0.0254 + 0.5));
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            kelview::DrawStaleMark(painter, image.rect(), since);
        }
        int left = image.width(), right = -1, top = image.height(), bottom = -1;
        const auto ink = [&](int x, int y) { return qGray(image.pixel(x, y)) > 170; };
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (ink(x, y)) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        std::printf("%lld\n", since);
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) std::putchar(ink(x, y) ? '#' : '.');
            std::putchar('\n');
        }
        std::putchar('\n');
    }
    return 0;
}
