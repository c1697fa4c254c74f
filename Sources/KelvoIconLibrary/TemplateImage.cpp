#include "KelvoIconLibrary/TemplateImage.hpp"

#include <utility>

#include <QPainter>
#include <QSvgRenderer>

namespace kelvo {

std::shared_ptr<const TemplateImage> TemplateImage::fromSvg(const QByteArray& data) {
    auto renderer = std::make_unique<QSvgRenderer>(data);
    if (!renderer->isValid()) return nullptr;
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
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(bounds, tint);
    return image;
}

}  // namespace kelvo
