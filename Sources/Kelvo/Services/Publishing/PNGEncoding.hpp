#pragma once

#include <optional>

#include <QByteArray>

class QImage;

namespace kelvo {

// The one way services turn a picture into PNG bytes: the writer's defaults, no options.
class PNGEncoding {
public:
    PNGEncoding() = delete;

    // Absent for a null image or when the encoder refuses it.
    static std::optional<QByteArray> encode(const QImage& image);
};

}  // namespace kelvo
