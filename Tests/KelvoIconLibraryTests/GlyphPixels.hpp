#pragma once

#include <cstdlib>

#include <QColor>
#include <QImage>

namespace kelvo {

// Pixels a glyph covers noticeably; faint anti-aliasing fringes are left out.
inline int coveredPixelCount(const QImage& image) {
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            if (qAlpha(pixels.pixel(x, y)) > 64) ++count;
        }
    }
    return count;
}

// Whether every noticeably covered pixel has the colour `tint`, within rounding.
inline bool isDrawnIn(const QImage& image, const QColor& tint) {
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb pixel = pixels.pixel(x, y);
            if (qAlpha(pixel) <= 64) continue;
            if (std::abs(qRed(pixel) - tint.red()) > 3 || std::abs(qGreen(pixel) - tint.green()) > 3 ||
                std::abs(qBlue(pixel) - tint.blue()) > 3) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace kelvo
