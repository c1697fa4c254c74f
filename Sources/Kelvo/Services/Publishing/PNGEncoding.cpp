/*
 * Writes a picture through Qt's PNG writer into memory and treats a null picture, a failed write
 * and an empty result alike as absent.
 */
#include "Kelvo/Services/Publishing/PNGEncoding.hpp"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace kelvo {

std::optional<QByteArray> PNGEncoding::encode(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image) || bytes.isEmpty()) return std::nullopt;
    return bytes;
}

}  // namespace kelvo
