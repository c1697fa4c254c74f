/*
 * Replays a display list on a painter, one visitor overload for each kind of item. Items that
 * change painter settings here save and restore them on the spot, except clips, whose saved state
 * stays open until the matching end item. One visitor serves the whole list because it counts the
 * open clips, and paint() closes those that remain.
 */
#include "KelvoWidgetSupport/WidgetCard/WidgetCardPainter.hpp"

#include <algorithm>
#include <memory>

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "KelvoIconLibrary/EventGlyph.hpp"
#include "KelvoIconLibrary/SymbolLibrary.hpp"

namespace kelvo {
namespace {

struct ItemPainter {
    QPainter& painter;
    // Clips nest: each one saved the painter's state.
    int openClips = 0;

    void operator()(const WidgetCardDisplayList::Text& text) const {
        text.style.draw(painter, text.origin, text.text, text.color);
    }

    void operator()(const WidgetCardDisplayList::Image& image) const {
        if (image.image.isNull() || image.target.isEmpty()) return;
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(image.target, image.image, image.source);
        painter.restore();
    }

    void operator()(const WidgetCardDisplayList::Glyph& glyph) const {
        if (glyph.source == WidgetCardDisplayList::Glyph::Source::icon) {
            // The icon is a square of the shorter side placed at the top left, not centred: a 20
            // by 16 rectangle gives a 16 by 16 icon.
            const qreal side = std::min(glyph.rect.width(), glyph.rect.height());
            EventGlyph{glyph.name.toStdString(), side}.draw(painter, glyph.rect.topLeft(), glyph.color);
            return;
        }
        // A name without a symbol draws nothing.
        if (const auto symbol = SymbolLibrary::image(glyph.name.toStdString())) {
            symbol->draw(painter, glyph.rect, glyph.color);
        }
    }

    void operator()(const WidgetCardDisplayList::Arc& arc) const {
        const qreal fraction = std::clamp<qreal>(arc.fraction, 0, 1);
        // Written as negated comparisons so that NaN, which fails every comparison, is also
        // skipped.
        if (!(fraction > 0) || !(arc.radius > 0) || !(arc.lineWidth > 0)) return;
        const QRectF circle(arc.centre.x() - arc.radius, arc.centre.y() - arc.radius, 2 * arc.radius, 2 * arc.radius);
        QPainterPath path;
        // A closed ellipse has no ends, so a full circle shows no caps or seam.
        if (fraction >= 1) {
            path.addEllipse(circle);
        } else {
            // Qt counts angles anticlockwise from three o'clock: start at twelve, sweep clockwise.
            path.arcMoveTo(circle, 90);
            // A negative sweep is clockwise: 0.25 gives -90 degrees, from twelve to three o'clock.
            path.arcTo(circle, 90, -360 * fraction);
        }
        QPen pen(arc.color, arc.lineWidth, Qt::SolidLine, arc.cap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(pen);
        painter.drawPath(path);
        painter.restore();
    }

    void operator()(const WidgetCardDisplayList::Capsule& capsule) const {
        if (capsule.rect.isEmpty()) return;
        // Half the shorter side makes the ends half circles: 40 by 6 gives a radius of 3.
        const qreal radius = std::min(capsule.rect.width(), capsule.rect.height()) / 2;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(capsule.color);
        painter.drawRoundedRect(capsule.rect, radius, radius);
        painter.restore();
    }

    void operator()(const WidgetCardDisplayList::Clip& clip) {
        painter.save();
        ++openClips;
        QPainterPath path;
        path.addRoundedRect(clip.rect, clip.radius, clip.radius);
        painter.setRenderHint(QPainter::Antialiasing);
        // Intersecting keeps an outer clip in force inside this one.
        painter.setClipPath(path, Qt::IntersectClip);
    }

    void operator()(const WidgetCardDisplayList::EndClip&) {
        // An end without a clip is ignored; restoring here would undo the state paint() saved.
        if (openClips == 0) return;
        --openClips;
        painter.restore();
    }

    void operator()(const WidgetCardDisplayList::Link&) const {}
    void operator()(const WidgetCardDisplayList::AccessibilityElement&) const {}
    void operator()(const WidgetCardDisplayList::EndAccessibilityElement&) const {}
};

}  // namespace

void WidgetCardPainter::paint(QPainter& painter, const WidgetCardDisplayList& list, const QPointF& origin) {
    painter.save();
    painter.translate(origin);
    ItemPainter itemPainter{painter};
    for (const WidgetCardDisplayList::Item& item : list.items) std::visit(itemPainter, item);
    // Clips left open are undone first, so that the last restore matches the save at the top.
    while (itemPainter.openClips > 0) {
        --itemPainter.openClips;
        painter.restore();
    }
    painter.restore();
}

}  // namespace kelvo
