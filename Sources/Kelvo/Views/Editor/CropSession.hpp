#pragma once

#include <optional>

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSizeF>

#include "KelvoCore/Support/Geometry.hpp"

namespace kelvo {

// The state of one crop: the picture, the viewport side, the zoom, the committed pan and the drag
// in progress, with every rule of the cropper (fit, zoom, pan, render) and no widget. Geometry is
// in points: the picture's point size is its device-independent size, its bitmap may be finer.
class CropSession {
public:
    static constexpr double viewportAllowance = 150;
    static constexpr double smallestViewport = 150;
    static constexpr double largestViewport = 260;
    static constexpr double panelPadding = 20;
    static constexpr double largestZoom = 4;
    static constexpr double dragThreshold = 10;
    static constexpr int sliderSteps = 10'000;
    static constexpr int iconSide = 512;

    // The viewport side for the room an overlay offers: its height less the allowance, kept in range.
    static double viewportSide(QSizeF available);
    // The panel's fixed width around a viewport of `viewport` points.
    static double panelWidth(double viewport) { return viewport + 2 * panelPadding; }

    explicit CropSession(QImage image);

    const QImage& image() const { return image_; }
    Size imageSize() const;

    // Fits the picture to a viewport of `viewport` points: zoom at the covering scale, no pan.
    void fit(double viewport);
    double viewport() const { return viewport_; }

    double scale() const { return scale_; }
    double minScale() const { return minScale_; }
    double maxScale() const { return largestZoom * minScale_; }
    // Sets the zoom within its range and pulls the pan back so the picture covers the viewport.
    void setScale(double scale);
    // The slider's position 0…sliderSteps, mapped linearly onto the zoom range with both ends exact.
    int sliderValue() const;
    void setSliderValue(int value);

    Size offset() const { return offset_; }
    Size dragBase() const { return dragBase_; }
    // Where the picture is drawn: the committed pan plus the drag in progress, clamped.
    Size liveOffset() const;
    bool dragging() const { return dragging_; }

    // A pointer pressed, moved and released in viewport points; a drag starts after the threshold.
    void press(QPointF point);
    void move(QPointF point);
    void release(QPointF point);

    // The square the viewport shows, in picture points, and in whole bitmap pixels inside the bitmap.
    Rect cropRect() const;
    QRect pixelRect() const;
    // The shown square redrawn at 512 × 512 and passed through PNG; none when any step fails.
    std::optional<QImage> render() const;

private:
    void clampOffset();

    QImage image_;
    double viewport_ = largestViewport;
    double scale_ = 1;
    double minScale_ = 1;
    Size offset_;
    Size dragBase_;
    std::optional<QPointF> pressPoint_;
    bool dragging_ = false;
};

}  // namespace kelvo
