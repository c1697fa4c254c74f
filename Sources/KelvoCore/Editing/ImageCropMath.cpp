#include "KelvoCore/Editing/ImageCropMath.hpp"

#include <algorithm>
#include <cmath>

namespace kelvo {
namespace {

// The half of the drawn extent that overhangs the viewport; 0 when none does, also for NaN.
double overhang(double extent, double scale, double viewport) {
    const double half = (extent * scale - viewport) * 0.5;
    return half > 0 ? half : 0;
}

double clampedComponent(double value, double limit) {
    if (std::isnan(value)) return 0;
    return std::min(limit, std::max(value, -limit));
}

bool isPositiveAndFinite(double value) {
    return std::isfinite(value) && value > 0;
}

}  // namespace

double ImageCropMath::minScale(Size imageSize, double viewport) {
    if (imageSize.width > 0 && imageSize.height > 0) {
        return std::max(viewport / imageSize.width, viewport / imageSize.height);
    }
    return 1;
}

Size ImageCropMath::maxOffset(Size imageSize, double scale, double viewport) {
    return {overhang(imageSize.width, scale, viewport), overhang(imageSize.height, scale, viewport)};
}

Size ImageCropMath::clampedOffset(Size offset, Size imageSize, double scale, double viewport) {
    const Size limit = maxOffset(imageSize, scale, viewport);
    return {clampedComponent(offset.width, limit.width), clampedComponent(offset.height, limit.height)};
}

Rect ImageCropMath::cropRect(Size imageSize, double scale, Size offset, double viewport) {
    const double width = imageSize.width;
    const double height = imageSize.height;
    // Without area there is nothing to cut, and the arithmetic below would divide by zero.
    if (!isPositiveAndFinite(width) || !isPositiveAndFinite(height) || !isPositiveAndFinite(viewport)) return {};
    // Below the covering scale the square would be larger than the picture.
    const double least = minScale(imageSize, viewport);
    const double effectiveScale = std::isfinite(scale) && scale >= least ? scale : least;
    if (!std::isfinite(effectiveScale)) return {};  // a picture too small to magnify that far

    const Size drag = clampedOffset(offset, imageSize, effectiveScale, viewport);
    const double side = viewport / effectiveScale;
    const double x = width / 2 - drag.width / effectiveScale - side / 2;
    const double y = height / 2 - drag.height / effectiveScale - side / 2;

    // Widen to whole pixels, then push the square back inside the picture. Rounding may widen one
    // axis more than the other, so both take the wider side, bounded by the picture's shorter one.
    const double left = std::floor(x);
    const double top = std::floor(y);
    const double cropSide = std::min({std::max(std::ceil(x + side) - left, std::ceil(y + side) - top), width, height});
    return {std::min(width - cropSide, std::max(0.0, left)), std::min(height - cropSide, std::max(0.0, top)), cropSide,
            cropSide};
}

}  // namespace kelvo
