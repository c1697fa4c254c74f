/*
 * Picks a text colour from the desktop's name, the dark preference and the palette, and recolours
 * an image with it.
 */
#include "KelvoPlatform/Tray/PanelTint.hpp"

#include <QGuiApplication>
#include <QPainter>

namespace kelvo {

QColor PanelTint::textColor(bool systemDark, const QString& currentDesktop, const QPalette& palette) {
    // The variable is a colon-separated list, so "ubuntu:GNOME" matches too.
    const bool gnome = currentDesktop.split(QLatin1Char(':')).contains(QStringLiteral("GNOME"), Qt::CaseInsensitive);
    if (gnome || systemDark) return QColor(0xF2, 0xF2, 0xF2);
    return palette.color(QPalette::WindowText);
}

QColor PanelTint::textColor(bool systemDark) {
    return textColor(systemDark, qEnvironmentVariable("XDG_CURRENT_DESKTOP"), QGuiApplication::palette());
}

QImage PanelTint::tinted(const QImage& image, const QColor& color) {
    if (image.isNull()) return image;
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    // SourceIn scales the fill by the alpha already there, so transparent pixels stay transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The painter works in logical units: 44 pixels at ratio 2 are filled as 22.
    painter.fillRect(QRectF(QPointF(0, 0), result.deviceIndependentSize()), color);
    return result;
}

}  // namespace kelvo
