#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QImage>
#include <QSize>
#include <QSizeF>

#include "Kelvo/Services/Publishing/RenderedShareCard.hpp"
#include "Kelvo/Services/Publishing/ShareCardStyle.hpp"
#include "KelvoCore/Engine/EventShareSnapshot.hpp"

class QPainter;

namespace kelvo {

// Renders a day's share card into an opaque bitmap of 1080 x 1440 pixels (the card's 540 x 720
// points at pixel ratio 2) and encodes it as PNG. The card's look is the drawing it is given.
// Main thread.
class ShareCardRenderer {
public:
    static constexpr qreal pixelRatio = 2;
    static constexpr int pixelWidth = 1080;
    static constexpr int pixelHeight = 1440;
    static constexpr std::string_view renderFailure = "图片生成失败，请重新打开分享窗口。";

    // Draws the card on a painter whose coordinates are points of the card's own size.
    using Drawing = std::function<void(const EventShareSnapshot& snapshot, ShareCardStyle style, bool includeNote,
                                       const std::optional<QImage>& customIcon, QPainter& painter, QSizeF size)>;
    // The day's custom icon, absent when it has none or its file cannot be read.
    using IconLoader = std::function<std::optional<QImage>(const std::optional<std::string>& iconFile)>;

    // `cardSize` is the size in points the card lays itself out at.
    ShareCardRenderer(Drawing drawing, IconLoader loadIcon, QSizeF cardSize = QSizeF(540, 720));

    // Throws EventValidationError (renderFailure) when the card does not come out at exactly 1080 x
    // 1440 pixels, and FileError writeFailed when it cannot be encoded.
    RenderedShareCard render(const EventShareSnapshot& snapshot, ShareCardStyle style, bool includeNote) const;

private:
    Drawing drawing_;
    IconLoader loadIcon_;
    QSizeF cardSize_;
};

}  // namespace kelvo
