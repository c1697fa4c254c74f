/*
 * Looks an id up in the icon library and paints the result in a square. `image` sets up a
 * transparent canvas and calls `draw`, so both routes give the same picture.
 */
#include "KelvoIconLibrary/EventGlyph.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QPainter>

#include "KelvoIconLibrary/IconLibrary.hpp"

namespace kelvo {
namespace {

std::shared_ptr<const TemplateImage> glyphOrFallback(const std::string& id) {
    if (auto image = IconLibrary::image(id)) return image;
    return IconLibrary::image("calendar");
}

}  // namespace

void EventGlyph::draw(QPainter& painter, const QPointF& origin, const QColor& tint) const {
    // Negated so that a NaN size is turned away too.
    if (!(size > 0)) return;
    const std::shared_ptr<const TemplateImage> glyph = glyphOrFallback(id);
    if (!glyph) return;
    glyph->draw(painter, QRectF(origin, QSizeF(size, size)), tint);
}

QImage EventGlyph::image(const QColor& tint, qreal devicePixelRatio) const {
    if (!(size > 0) || !(devicePixelRatio > 0)) return {};
    // Rounded up so a fraction of a pixel is kept: 15 points at ratio 1.5 need 22.5, so 23 pixels.
    const int pixelSide = std::max(1, static_cast<int>(std::ceil(size * devicePixelRatio)));
    QImage image(pixelSide, pixelSide, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter, QPointF(0, 0), tint);
    return image;
}

}  // namespace kelvo
