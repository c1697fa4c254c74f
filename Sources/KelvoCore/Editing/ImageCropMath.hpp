#pragma once

#include "KelvoCore/Support/Geometry.hpp"

namespace kelvo {

// The arithmetic of the square icon cropper. The picture (`imageSize`, in its own pixels) is drawn
// at `scale` points per pixel, centred in a square viewport of side `viewport` points, then moved
// by `offset` points (zero: the picture's centre under the viewport's centre).
class ImageCropMath {
public:
    ImageCropMath() = delete;

    // The scale at which the picture just covers the viewport; 1 for a picture without area.
    static double minScale(Size imageSize, double viewport);
    // How far the picture may move on each axis; 0 on an axis where it does not exceed the viewport.
    static Size maxOffset(Size imageSize, double scale, double viewport);
    // The offset held within ±maxOffset; a component that is not a number counts as 0.
    static Size clampedOffset(Size offset, Size imageSize, double scale, double viewport);
    // The whole-pixel square of the picture under the viewport, always inside the picture. A scale
    // below minScale (or not finite) counts as minScale; a picture or viewport without area gives
    // the empty rectangle.
    static Rect cropRect(Size imageSize, double scale, Size offset, double viewport);
};

}  // namespace kelvo
