#pragma once

#include <QImage>
#include <QSizeF>

namespace kelvo {

// An image of the tray item: pixels at device pixel ratio 2 and the size in points they stand for
// (12.8 points has no whole pixel count). A template image is black on transparent and is tinted
// for the panel; any other is shown as it is.
struct StatusItemImage {
    static constexpr qreal pixelRatio = 2;

    QImage pixels;
    QSizeF size;
    bool isTemplate = false;

    // A transparent canvas of `size` points.
    static QImage canvas(QSizeF size);

    bool operator==(const StatusItemImage&) const = default;
};

}  // namespace kelvo
