/*
 * Paints a day's square icon with the host's painter: the custom image if the environment can
 * supply one, else a glyph tinted with the theme's accent. The soft accent goes down first in both
 * cases, so it shows through a transparent image.
 */
#include "Kelvo/Theme/Days/KIconTile.hpp"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "KelvoIconLibrary/EventGlyph.hpp"

namespace kelvo {

// At size 42 without an own inset, 7.98 goes off each side and 26.04 remains; an inset over half
// the size gives 0.
qreal KIconTile::glyphSide() const { return std::max<qreal>(0, size - 2 * glyphInset.value_or(0.19 * size)); }

std::string KIconTile::glyphID() const {
    if (presetIcon) return std::string(presetIcon->rawValue());
    if (symbol) return *symbol;
    return std::string(EventIcon::automatic(eventName.value_or(""), calendarKind).rawValue());
}

void KIconTile::paint(QPainter& painter, const QPointF& topLeft, const KEnv& env) const {
    const QRectF square(topLeft, QSizeF(size, size));
    QPainterPath shape;
    shape.addRoundedRect(square, cornerRadius(), cornerRadius());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillPath(shape, themeColor(env.theme, ThemeColorSlot::accentSoft, env.dark));

    const std::optional<QImage> image =
        iconFile && !iconFile->empty() ? env.iconImage(*iconFile) : std::optional<QImage>();
    if (image && !image->isNull()) {
        // Filled, not letter-boxed: the image's middle part that has the square's shape.
        const qreal side = std::min(image->width(), image->height());
        // A 300 × 200 image gives a side of 200 and a source starting at (50, 0).
        const QRectF source((image->width() - side) / 2, (image->height() - side) / 2, side, side);
        // The clip rounds the image's corners and lasts until restore(), so the host's later
        // painting is not cut.
        painter.setClipPath(shape);
        painter.drawImage(square, *image, source);
    } else {
        const qreal side = glyphSide();
        const QPointF origin = square.center() - QPointF(side / 2, side / 2);
        EventGlyph{glyphID(), side}.draw(painter, origin, themeColor(env.theme, ThemeColorSlot::accent, env.dark));
    }
    painter.restore();
}

}  // namespace kelvo
