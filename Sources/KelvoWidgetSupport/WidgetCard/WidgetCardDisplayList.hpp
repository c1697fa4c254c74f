#pragma once

#include <optional>
#include <variant>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "KelvoIconLibrary/TextStyle.hpp"

namespace kelvo {

// A laid-out card: what to draw, in order, in logical pixels from the card's top-left corner.
// Plain values, so a layout can be checked number by number and drawn by any painter.
struct WidgetCardDisplayList {
    // One run of text on one baseline.
    struct Text {
        QString text;
        TextStyle style;
        QColor color;
        // The start of the baseline.
        QPointF origin;
        qreal width = 0;

        // The run's line box.
        QRectF bounds() const {
            return {origin.x(), origin.y() - style.ascent(), width, style.lineHeight()};
        }
    };

    // A bitmap (a custom icon, a trimmed glyph raster) drawn from `source` into `target`.
    struct Image {
        QImage image;
        QRectF source;
        QRectF target;
        bool accessibilityHidden = false;
    };

    // A glyph of the icon library or an interface symbol, tinted and drawn sharp at any scale.
    struct Glyph {
        enum class Source { icon, symbol };
        Source source = Source::icon;
        QString name;
        QRectF rect;
        QColor color;
        bool accessibilityHidden = false;
    };

    // A circle stroked from the top, clockwise, over `fraction` of its length (1: the whole circle).
    struct Arc {
        QPointF centre;
        qreal radius = 0;
        qreal lineWidth = 0;
        qreal fraction = 1;
        Qt::PenCapStyle cap = Qt::FlatCap;
        QColor color;
    };

    // A filled rectangle whose ends are half circles.
    struct Capsule {
        QRectF rect;
        QColor color;
    };

    // Everything up to the matching `EndClip` is clipped to this rounded rectangle.
    struct Clip {
        QRectF rect;
        qreal radius = 0;
    };
    struct EndClip {};

    // Not drawn: a region that opens `url` when clicked. The accessibility element around it reads as the link.
    struct Link {
        QRectF rect;
        QString url;
    };

    // Not drawn: the items up to the matching `EndAccessibilityElement` form one element for assistive
    // technologies. With a label it reads as that label alone, whatever it holds; otherwise it joins
    // the readings of what it holds into one (`combine`) or keeps them as elements of its own (`contain`).
    // Texts read as their text; items marked hidden are not read.
    struct AccessibilityElement {
        enum class Children { combine, contain };
        QRectF rect;
        std::optional<QString> label;
        Children children = Children::combine;
    };
    struct EndAccessibilityElement {};

    using Item = std::variant<Text, Image, Glyph, Arc, Capsule, Clip, EndClip, Link, AccessibilityElement,
                              EndAccessibilityElement>;

    QSizeF size;
    std::vector<Item> items;

    // Appends another list's items moved by `offset`.
    void append(const WidgetCardDisplayList& other, const QPointF& offset);

    // Makes everything in the list, over its whole size, one accessibility element.
    void makeAccessibilityElement(std::optional<QString> label,
                                  AccessibilityElement::Children children = AccessibilityElement::Children::combine);

    // The items of one kind, in drawing order.
    template <typename Kind>
    std::vector<Kind> all() const {
        std::vector<Kind> found;
        for (const Item& item : items) {
            if (const Kind* match = std::get_if<Kind>(&item)) found.push_back(*match);
        }
        return found;
    }
};

}  // namespace kelvo
