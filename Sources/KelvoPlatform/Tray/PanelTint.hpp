#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QString>

namespace kelvo {

// Linux panels do not tint template images, so we tint them with the panel text colour we assume:
// light where the panel is dark (GNOME's always is, or the desktop prefers dark), else the palette's
// window text.
struct PanelTint {
    static QColor textColor(bool systemDark, const QString& currentDesktop, const QPalette& palette);
    // The desktop named by XDG_CURRENT_DESKTOP and the application palette.
    static QColor textColor(bool systemDark);

    // Every pixel `color`, keeping the image's alpha as coverage.
    static QImage tinted(const QImage& image, const QColor& color);
};

}  // namespace kelvo
