#include "KelvoIconLibrary/EventGlyph.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QPainter>
#include <QTransform>

#include "KelvoIconLibrary/IconLibrary.hpp"

namespace kelvo {
namespace {

std::shared_ptr<const TemplateImage> glyphOrFallback(const std::string& id) {
    if (auto image = IconLibrary::image(id)) return image;
    return IconLibrary::image("calendar");
}

// Device pixels per point under the painter's transform, which includes the target's pixel density,
// so a scaled or high-density target gets a glyph rendered at its own resolution.
qreal devicePixelsPerPoint(const QPainter& painter) {
    const QTransform transform = painter.deviceTransform();
    return std::max(std::hypot(transform.m11(), transform.m12()), std::hypot(transform.m21(), transform.m22()));
}

}  // namespace

void EventGlyph::draw(QPainter& painter, const QPointF& origin, const QColor& tint) const {
    if (!(size > 0)) return;
    const std::shared_ptr<const TemplateImage> glyph = glyphOrFallback(id);
    if (!glyph) return;
    const int pixelSide = std::max(1, static_cast<int>(std::ceil(size * devicePixelsPerPoint(painter))));
    QImage rendered = glyph->rendered(QSize(pixelSide, pixelSide), tint);
    // Tagged with its density, the image lands pixel for pixel when the target's density matches.
    rendered.setDevicePixelRatio(pixelSide / size);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(origin, rendered);
    painter.restore();
}

QImage EventGlyph::image(const QColor& tint, qreal devicePixelRatio) const {
    if (!(size > 0) || !(devicePixelRatio > 0)) return {};
    const int pixelSide = std::max(1, static_cast<int>(std::ceil(size * devicePixelRatio)));
    QImage image(pixelSide, pixelSide, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter, QPointF(0, 0), tint);
    return image;
}

}  // namespace kelvo
