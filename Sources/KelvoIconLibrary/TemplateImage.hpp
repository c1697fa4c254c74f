#pragma once

#include <memory>
#include <mutex>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>

class QPainter;
class QSvgRenderer;

namespace kelvo {

// A glyph loaded once and drawn in one colour at any size: only its coverage (alpha) is used, so one
// file serves every theme colour. Immutable after loading; rendering is safe from any thread.
class TemplateImage {
public:
    // Every glyph reports this side in points, whatever the file's own size.
    static constexpr qreal side = 24;

    // No image when the data is not a valid SVG document.
    static std::shared_ptr<const TemplateImage> fromSvg(const QByteArray& data);
    // No image when the data is not a readable bitmap.
    static std::shared_ptr<const TemplateImage> fromBitmap(const QByteArray& data);

    ~TemplateImage();
    TemplateImage(const TemplateImage&) = delete;
    TemplateImage& operator=(const TemplateImage&) = delete;

    QSizeF size() const { return {side, side}; }

    // The glyph stretched over `pixelSize`: every pixel is `tint`, with the glyph's coverage as alpha.
    QImage rendered(const QSize& pixelSize, const QColor& tint) const;

    // The glyph stretched over `target`, rendered at the painter's own resolution (its transform and
    // the target's pixel density included) so it stays sharp when scaled.
    void draw(QPainter& painter, const QRectF& target, const QColor& tint) const;

private:
    explicit TemplateImage(std::unique_ptr<QSvgRenderer> vector);
    explicit TemplateImage(QImage bitmap);

    // QSvgRenderer is not thread-safe; one render at a time per glyph.
    mutable std::mutex vectorLock_;
    std::unique_ptr<QSvgRenderer> vector_;
    QImage bitmap_;
};

}  // namespace kelvo
