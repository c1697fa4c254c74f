/*
 * Holds a glyph as either a vector renderer or a bitmap and paints it in one colour. `draw` works
 * out how many device pixels the target covers, has `rendered` make a tinted image of that size,
 * and places it on the painter.
 */
#include "KelvoIconLibrary/TemplateImage.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QPainter>
#include <QSvgRenderer>
#include <QTransform>

namespace kelvo {
namespace {

// Device pixels per point under the painter's transform, which includes the target's pixel density.
qreal devicePixelsPerPoint(const QPainter& painter) {
    const QTransform transform = painter.deviceTransform();
    // The lengths of the transformed unit vectors, so rotation does not matter: a quarter turn at
    // scale 2 has m11 = 0 and m12 = 2, and still gives 2. The larger axis wins so that neither is
    // rendered too coarsely.
    return std::max(std::hypot(transform.m11(), transform.m12()), std::hypot(transform.m21(), transform.m22()));
}

}  // namespace

std::shared_ptr<const TemplateImage> TemplateImage::fromSvg(const QByteArray& data) {
    auto renderer = std::make_unique<QSvgRenderer>(data);
    if (!renderer->isValid()) return nullptr;
    // The constructor is private, which rules out std::make_shared.
    return std::shared_ptr<const TemplateImage>(new TemplateImage(std::move(renderer)));
}

std::shared_ptr<const TemplateImage> TemplateImage::fromBitmap(const QByteArray& data) {
    QImage bitmap = QImage::fromData(data);
    if (bitmap.isNull()) return nullptr;
    return std::shared_ptr<const TemplateImage>(new TemplateImage(std::move(bitmap)));
}

TemplateImage::TemplateImage(std::unique_ptr<QSvgRenderer> vector) : vector_(std::move(vector)) {}

TemplateImage::TemplateImage(QImage bitmap)
    : bitmap_(bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied)) {}

// Defined here because destroying the unique_ptr needs the complete QSvgRenderer type, which the
// header only declares.
TemplateImage::~TemplateImage() = default;

QImage TemplateImage::rendered(const QSize& pixelSize, const QColor& tint) const {
    if (pixelSize.isEmpty()) return {};
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF bounds(QPointF(0, 0), QSizeF(pixelSize));
    if (vector_) {
        std::lock_guard lock(vectorLock_);
        vector_->render(&painter, bounds);
    } else {
        painter.drawImage(bounds, bitmap_);
    }
    // SourceIn replaces the colour and multiplies the tint's alpha by the alpha already drawn: a
    // half-covered pixel under an opaque tint becomes the tint at half alpha.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(bounds, tint);
    return image;
}

void TemplateImage::draw(QPainter& painter, const QRectF& target, const QColor& tint) const {
    if (!(target.width() > 0) || !(target.height() > 0)) return;
    const qreal density = devicePixelsPerPoint(painter);
    // Rounded up, so 24 points at density 1.3 (31.2 pixels) render at 32 and are then scaled
    // smoothly onto the exact target.
    const QSize pixelSize(std::max(1, static_cast<int>(std::ceil(target.width() * density))),
                          std::max(1, static_cast<int>(std::ceil(target.height() * density))));
    const QImage image = rendered(pixelSize, tint);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}

}  // namespace kelvo
