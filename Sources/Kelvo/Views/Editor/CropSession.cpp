/*
 * Keeps the zoom and pan of a picture behind a square viewport and cuts out the shown square as an
 * icon. fit() comes first, since it sets the viewport and the smallest scale that the other
 * calculations rely on. A pointer drag lives in dragBase_ until release() merges it into offset_;
 * crop and render read only offset_, so an unfinished drag does not affect them. Scale and offset
 * are clamped on each change.
 */
#include "Kelvo/Views/Editor/CropSession.hpp"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QByteArray>
#include <QPainter>

#include "KelvoCore/Editing/ImageCropMath.hpp"

namespace kelvo {

// Heights of 350, 250 and 600 give 200, 150 (raised from 100) and 260.
double CropSession::viewportSide(QSizeF available) {
    return std::clamp(available.height() - viewportAllowance, smallestViewport, largestViewport);
}

CropSession::CropSession(QImage image) : image_(std::move(image)) {}

Size CropSession::imageSize() const {
    const QSizeF points = image_.deviceIndependentSize();
    return {points.width(), points.height()};
}

void CropSession::fit(double viewport) {
    viewport_ = viewport;
    minScale_ = ImageCropMath::minScale(imageSize(), viewport_);
    scale_ = minScale_;
    offset_ = {};
    dragBase_ = {};
}

void CropSession::setScale(double scale) {
    scale_ = std::clamp(scale, minScale_, maxScale());
    // Runs after the new scale is stored, as the allowed pan depends on it.
    clampOffset();
}

int CropSession::sliderValue() const {
    const double span = maxScale() - minScale_;
    // Written as a negation so that a NaN span also gives 0 and is never divided by.
    if (!(span > 0)) return 0;
    return static_cast<int>(std::lround((scale_ - minScale_) / span * sliderSteps));
}

void CropSession::setSliderValue(int value) {
    const int step = std::clamp(value, 0, sliderSteps);
    // The ends are set outright: the interpolation could miss 4 × the floor by a rounding.
    if (step == 0) {
        setScale(minScale_);
    } else if (step == sliderSteps) {
        setScale(maxScale());
    } else {
        // With a range of 0.5 to 2, step 5000 gives 0.5 + 1.5 × 0.5 = 1.25, which sliderValue()
        // maps back to 5000.
        setScale(minScale_ + (maxScale() - minScale_) * step / sliderSteps);
    }
}

Size CropSession::liveOffset() const {
    return ImageCropMath::clampedOffset({offset_.width + dragBase_.width, offset_.height + dragBase_.height}, imageSize(),
                                        scale_, viewport_);
}

void CropSession::press(QPointF point) {
    pressPoint_ = point;
    dragging_ = false;
    dragBase_ = {};
}

void CropSession::move(QPointF point) {
    if (!pressPoint_) return;
    const QPointF travel = point - *pressPoint_;
    // Travel of (3, 4) is 5 and still a click; (6, 8) is 10 and starts the drag with its full
    // travel. Once started, a drag goes on even when the pointer returns near the press point.
    if (!dragging_ && std::hypot(travel.x(), travel.y()) < dragThreshold) return;
    dragging_ = true;
    dragBase_ = {travel.x(), travel.y()};
}

void CropSession::release(QPointF point) {
    // Takes in the last point first. The pan is then committed while dragBase_ is still set, since
    // liveOffset() adds it.
    move(point);
    if (dragging_) offset_ = liveOffset();
    pressPoint_.reset();
    dragging_ = false;
    dragBase_ = {};
}

void CropSession::clampOffset() {
    offset_ = ImageCropMath::clampedOffset(offset_, imageSize(), scale_, viewport_);
}

Rect CropSession::cropRect() const {
    return ImageCropMath::cropRect(imageSize(), scale_, offset_, viewport_);
}

QRect CropSession::pixelRect() const {
    const Size points = imageSize();
    const Rect crop = cropRect();
    if (image_.isNull() || !(points.width > 0) || !(points.height > 0) || crop.width <= 0 || crop.height <= 0) return {};
    // Pixels per point. At 2, a crop from 10.3 with width 50 spans 20.6 to 120.6, widened to 20
    // and 121, so partly covered pixels are kept.
    const double horizontal = image_.width() / points.width;
    const double vertical = image_.height() / points.height;
    const double left = std::floor(crop.x * horizontal);
    const double top = std::floor(crop.y * vertical);
    const double right = std::ceil((crop.x + crop.width) * horizontal);
    const double bottom = std::ceil((crop.y + crop.height) * vertical);
    const QRect whole(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                      static_cast<int>(bottom - top));
    // Rounding up at the far edge may reach one pixel past the bitmap; that pixel would show empty.
    return whole.intersected(image_.rect());
}

std::optional<QImage> CropSession::render() const {
    const QRect pixels = pixelRect();
    if (pixels.isEmpty()) return std::nullopt;
    QImage cut = image_.copy(pixels);
    if (cut.isNull()) return std::nullopt;
    // The copy carries the picture's pixel ratio; from here on, one unit is one pixel.
    cut.setDevicePixelRatio(1);

    QImage icon(iconSide, iconSide, QImage::Format_ARGB32_Premultiplied);
    if (icon.isNull()) return std::nullopt;
    icon.fill(Qt::transparent);
    {
        // The inner block ends the painter before the icon is saved.
        QPainter painter(&icon);
        if (!painter.isActive()) return std::nullopt;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, iconSide, iconSide), cut, QRectF(cut.rect()));
    }

    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !icon.save(&buffer, "PNG")) return std::nullopt;
    // Returning the decoded PNG means the caller sees exactly what the encoded form holds.
    QImage decoded;
    if (!decoded.loadFromData(png, "PNG")) return std::nullopt;
    return decoded;
}

}  // namespace kelvo
