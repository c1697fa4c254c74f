/*
 * Paints the tray item's small pictures on transparent canvases at two pixels per point. `image`
 * picks the ring, bar or percentage by the presentation's display style, and `alignedEventIcon`
 * repaints a finished icon on a taller canvas. Each starts from StatusItemImage::canvas, whose
 * pixel ratio lets the drawing code work in points.
 */
#include "Kelvo/Services/MenuBar/StatusItemImageRenderer.hpp"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace kelvo {
namespace {

constexpr qreal lineWidth = 1.6;

QColor faintBlack() {
    QColor color(Qt::black);
    color.setAlphaF(StatusItemImageRenderer::faintAlpha);
    return color;
}

// The pen is centred on the circle, so the stroke reaches from 1.2 to 14.8 points and stays inside
// the 16-point canvas.
StatusItemImage ring(double progress) {
    const QSizeF size(16, 16);
    QImage pixels = StatusItemImage::canvas(size);
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(2, 2, 12, 12);
    painter.setPen(QPen(faintBlack(), lineWidth));
    painter.drawEllipse(circle);
    if (progress > 0) {
        painter.setPen(QPen(Qt::black, lineWidth, Qt::SolidLine, Qt::RoundCap));
        // Qt counts angles anticlockwise from 3 o'clock in sixteenths of a degree.
        const int span = -static_cast<int>(std::lround(std::min(progress, 1.0) * 360 * 16));
        // Starts at 12 o'clock and, the span being negative, runs clockwise: progress 0.25 gives
        // -1440, a quarter turn that ends at 3 o'clock. Progress above 1 stops at one full turn.
        painter.drawArc(circle, 90 * 16, span);
    }
    return {pixels, size, true};
}

StatusItemImage bar(double progress) {
    const QSizeF size(28, 16);
    QImage pixels = StatusItemImage::canvas(size);
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal trackWidth = size.width() - 2;
    // y 5 from the bottom of a 16-point canvas, 6 high: 5 from the top too.
    painter.setBrush(faintBlack());
    painter.drawRoundedRect(QRectF(1, 5, trackWidth, 6), 3, 3);
    if (progress > 0) {
        painter.setBrush(Qt::black);
        // The fill grows from the left edge of the 26-point track: progress 0.5 covers 13 points,
        // and anything above 1 covers the track exactly.
        painter.drawRoundedRect(QRectF(1, 5, std::min(progress, 1.0) * trackWidth, 6), 3, 3);
    }
    return {pixels, size, true};
}

StatusItemImage percent(const std::string& text) {
    const QSizeF size(28, 16);
    QImage pixels = StatusItemImage::canvas(size);
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = QGuiApplication::font();
    font.setPixelSize(10);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignCenter, QString::fromStdString(text));
    return {pixels, size, true};
}

}  // namespace

// Rounds up so that no part of a fractional size is cut off: 12.8 points need 25.6 pixels and get
// 26.
QImage StatusItemImage::canvas(QSizeF size) {
    QImage pixels(std::ceil(size.width() * pixelRatio), std::ceil(size.height() * pixelRatio),
                  QImage::Format_ARGB32_Premultiplied);
    pixels.setDevicePixelRatio(pixelRatio);
    // A new QImage holds undefined memory, which would show wherever the drawing leaves gaps.
    pixels.fill(Qt::transparent);
    return pixels;
}

std::optional<StatusItemImage> StatusItemImageRenderer::image(const std::optional<StatusItemPresentation>& presentation,
                                                              bool iconOnly) {
    if (!presentation) return std::nullopt;
    switch (presentation->displayStyle()) {
    case DisplayStyle::text:
        return std::nullopt;
    case DisplayStyle::percent:
        // Without a picture here the presenter falls back to an icon, unless the style is
        // daysOnly.
        if (!iconOnly) return std::nullopt;
        return percent(presentation->percentageText());
    case DisplayStyle::bar:
        return bar(presentation->progress());
    case DisplayStyle::ring:
        return ring(presentation->progress());
    }
    return std::nullopt;
}

StatusItemImage StatusItemImageRenderer::alignedEventIcon(const StatusItemImage& icon, bool besideText) {
    // Two extra points of height leave at least one above the icon, so the half-point lift stays
    // on the canvas. A 12.8-point icon gets a height of 20 and a top of 3.6, or 3.1 beside text;
    // one of 22 points gets 24 and a top of 1 or 0.5.
    const QSizeF size(icon.size.width(), std::max(icon.size.height() + 2, 20.0));
    QImage pixels = StatusItemImage::canvas(size);
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal top = (size.height() - icon.size.height()) / 2 - (besideText ? 0.5 : 0);
    painter.drawImage(QRectF(QPointF(0, top), icon.size), icon.pixels);
    return {pixels, size, icon.isTemplate};
}

}  // namespace kelvo
