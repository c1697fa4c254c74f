#pragma once

#include <optional>

#include "Kelvo/Services/MenuBar/StatusItemImage.hpp"
#include "KelvoCore/Engine/StatusItemPresentation.hpp"

namespace kelvo {

// The small images of the tray item: the featured day's progress as a ring, a bar or a percentage,
// and the day's icon on a canvas tall enough to sit level with the item's text.
class StatusItemImageRenderer {
public:
    StatusItemImageRenderer() = delete;

    static constexpr qreal faintAlpha = 0.23;

    // A template image; none without a presentation, for the text style, and for the percent style
    // unless the item shows no text.
    static std::optional<StatusItemImage> image(const std::optional<StatusItemPresentation>& presentation,
                                                bool iconOnly);
    // The icon centred on a canvas of its width and at least 20 points high, half a point higher
    // beside text; a template exactly when the icon is one.
    static StatusItemImage alignedEventIcon(const StatusItemImage& icon, bool besideText);
};

}  // namespace kelvo
