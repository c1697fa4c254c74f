/*
 * Paints a card through the drawing it was given and encodes that same bitmap as PNG, so the
 * picture shown and the file saved hold the same pixels. Any failure leaves as an exception, never
 * as a half-filled card.
 */
#include "Kelvo/Services/Publishing/ShareCardRenderer.hpp"

#include <cmath>
#include <utility>

#include <QPainter>

#include "Kelvo/Services/Publishing/PNGEncoding.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/FileError.hpp"

namespace kelvo {

ShareCardRenderer::ShareCardRenderer(Drawing drawing, IconLoader loadIcon, QSizeF cardSize)
    : drawing_(std::move(drawing)), loadIcon_(std::move(loadIcon)), cardSize_(cardSize) {}

RenderedShareCard ShareCardRenderer::render(const EventShareSnapshot& snapshot, ShareCardStyle style,
                                            bool includeNote) const {
    const std::optional<QImage> customIcon = loadIcon_(snapshot.iconFile());
    const QSize pixels(static_cast<int>(std::ceil(cardSize_.width() * pixelRatio)),
                       static_cast<int>(std::ceil(cardSize_.height() * pixelRatio)));
    // Checked before the bitmap is allocated: 540 x 720 points give 1080 x 1440 and pass, while a
    // width of 541 gives 1082 and throws.
    if (pixels != QSize(pixelWidth, pixelHeight)) throw EventValidationError(renderFailure);
    QImage bitmap(pixels, QImage::Format_RGB32);
    if (bitmap.isNull()) throw EventValidationError(renderFailure);
    bitmap.setDevicePixelRatio(pixelRatio);
    // Opaque: whatever the drawing leaves uncovered is white, never undefined memory.
    bitmap.fill(Qt::white);
    {
        // The inner block ends the painter before the bitmap is encoded and moved into the result.
        QPainter painter(&bitmap);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        drawing_(snapshot, style, includeNote, customIcon, painter, cardSize_);
    }
    std::optional<QByteArray> png = PNGEncoding::encode(bitmap);
    if (!png) throw FileError(FileError::Kind::writeFailed);
    return RenderedShareCard{std::move(bitmap), std::move(*png)};
}

}  // namespace kelvo
