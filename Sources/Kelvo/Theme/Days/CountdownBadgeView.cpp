/*
 * Computes and paints a countdown badge in one of four styles. setDay stores the event and the
 * moment, refresh turns them into a model for the current zone, and render lays that model out.
 * render has two callers: sizeHint passes no painter and just measures, while paintEvent passes
 * one and draws. Sharing the code keeps the hinted size and the drawn rows in step, so a change to
 * a row must advance the position and width outside the painter checks. refresh needs a stored
 * event, so the show and parent-change handlers test for one first.
 */
#include "Kelvo/Theme/Days/CountdownBadgeView.hpp"

#include <cmath>

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "Kelvo/Theme/Days/KNumberBadge.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"

namespace kelvo {
namespace {

constexpr qreal textSpacing = 2;
constexpr qreal barSpacing = 7;
constexpr qreal stackSpacing = 3;
constexpr qreal textNumberSize = 25;
constexpr qreal barNumberSize = 22;

// A stack of right-aligned rows, top to bottom, drawn as it is measured.
struct Stack {
    // Null while measuring; rows then still advance y and naturalWidth but draw nothing.
    QPainter* painter;
    // The x position of the right edge that rows are aligned to.
    qreal width;
    qreal y = 0;
    // Widest row so far. Together with the final y it forms the size render returns.
    qreal naturalWidth = 0;

    void gap(qreal spacing) { y += spacing; }

    void line(const FittedLine& fitted, const QColor& color) {
        if (painter) KTypography::drawLine(*painter, fitted, QPointF(width - fitted.width, y), color);
        naturalWidth = std::max(naturalWidth, fitted.width);
        y += fitted.height();
    }
};

}  // namespace

CountdownBadgeView::CountdownBadgeView(QWidget* parent) : QWidget(parent) { registerFactory(); }

// Both values are kept because refresh runs again for the same event and moment when the zone may
// have changed.
void CountdownBadgeView::setDay(const Event& event, Date now) {
    event_ = event;
    now_ = now;
    refresh();
}

void CountdownBadgeView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // An ancestor may have moved into a window with another zone since.
    if (event_) refresh();
}

void CountdownBadgeView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Qt sends ParentChange to the widget that was itself reparented. A move of some ancestor does
    // not arrive here and is picked up by showEvent.
    if (event->type() == QEvent::ParentChange && event_) refresh();
}

// Requires event_ to be set, as it is dereferenced unchecked. The accessible name and tooltip are
// copied from the model, so they must be set again with each new one.
void CountdownBadgeView::refresh() {
    model_ = BadgeModel::make(*event_, now_, KEnv::of(this).timeZone());
    setAccessibleName(model_.accessibilityLabel);
    setToolTip(model_.tooltip);
    // The new text can change the size hint, so the layout has to ask again; update() is still
    // needed when the size stays the same but the content differs.
    updateGeometry();
    update();
}

TextStyle CountdownBadgeView::pastLabelStyle(const ThemeTokens& theme) { return KTypography::scaled(theme, 11); }
TextStyle CountdownBadgeView::ringNumberStyle(const ThemeTokens& theme) {
    return KTypography::scaled(theme, 16, QFont::Medium);
}
TextStyle CountdownBadgeView::ringUnitStyle(const ThemeTokens& theme) { return KTypography::scaled(theme, 11); }
TextStyle CountdownBadgeView::percentageStyle(const ThemeTokens& theme) {
    return KTypography::scaled(theme, 25, QFont::Medium);
}
TextStyle CountdownBadgeView::captionStyle(const ThemeTokens& theme) { return KTypography::scaled(theme, 11); }

QSize CountdownBadgeView::sizeHint() const {
    // The huge width stands for unlimited room, so the lines are measured without being squeezed.
    // Rounding up keeps a fractional width such as 41.2 from being cut to 41.
    const QSizeF natural = render(nullptr, 1e6);
    return {static_cast<int>(std::ceil(natural.width())), static_cast<int>(std::ceil(natural.height()))};
}

void CountdownBadgeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    render(&painter, width());
}

// Walks the rows of the current style from top to bottom. Whatever the painter, it adds up the
// same heights and widths.
QSizeF CountdownBadgeView::render(QPainter* painter, qreal width) const {
    const KEnv& env = KEnv::of(this);
    const ThemeTokens& theme = env.theme;
    const auto color = [&](ThemeColorSlot slot) { return themeColor(theme, slot, env.dark); };
    Stack stack{painter, width};
    const auto pastLabel = [&](qreal spacing) {
        // Returns before adding the gap, so a badge without the label has no empty strip at its
        // bottom.
        if (!model_.showsPastLabel) return;
        stack.gap(spacing);
        stack.line(TextFitting::fitLine({{BadgeModel::pastLabel, pastLabelStyle(theme)}}, width, {}),
                   color(ThemeColorSlot::textSecondary));
    };
    // The badge brings its own layout and drawing, so it cannot go through Stack::line and updates
    // the natural width and y by hand.
    const auto numberBadge = [&](qreal numberSize) {
        const NumberBadgeLayout layout = NumberBadgeLayout::make(model_.numberBadge, theme, numberSize, width);
        if (painter) layout.draw(*painter, QRectF(0, stack.y, width, layout.height), true, env);
        stack.naturalWidth = std::max(stack.naturalWidth, layout.width());
        stack.y += layout.height;
    };

    switch (model_.style) {
    case DisplayStyle::text:
        numberBadge(textNumberSize);
        pastLabel(textSpacing);
        break;
    case DisplayStyle::bar: {
        numberBadge(barNumberSize);
        stack.gap(barSpacing);
        if (painter) {
            // The track ends at the right edge like the text rows, while the fill grows from the
            // track's left end.
            const QRectF track(width - BadgeModel::barWidth, stack.y, BadgeModel::barWidth, barHeight);
            fillRoundedRect(*painter, track, barHeight / 2, color(ThemeColorSlot::backgroundSecondary));
            const qreal fill = model_.barFill();
            if (fill > 0) {
                QPainterPath filled;
                // The horizontal radius shrinks with a short fill, so the two rounded ends never
                // overlap: a fill of 1 gets radii 0.5 by 2, a fill of 30 gets 2 by 2.
                filled.addRoundedRect(QRectF(track.topLeft(), QSizeF(fill, barHeight)), std::min(fill, barHeight) / 2,
                                      barHeight / 2);
                painter->fillPath(filled, color(ThemeColorSlot::accent));
            }
        }
        // Counts the track even when the number above it is narrower, so the hint leaves room for
        // the whole bar.
        stack.naturalWidth = std::max(stack.naturalWidth, BadgeModel::barWidth);
        stack.y += barHeight;
        pastLabel(barSpacing);
        break;
    }
    case DisplayStyle::ring: {
        std::optional<FittedLine> unit;
        if (!model_.ringUnit.isEmpty()) {
            // The ring and its gap take 46 + 7 = 53 first, and the unit gets the rest: 47 at a
            // width of 100. The lower bound of 0 keeps a narrower badge from passing a negative
            // width.
            unit = TextFitting::fitLine({{model_.ringUnit, ringUnitStyle(theme)}},
                                        std::max<qreal>(0, width - ringSide - ringSpacing), {.minimumScale = 0.5});
        }
        // With a unit 20 wide the row measures 46 + 7 + 20 = 73; at a width of 100 the ring starts
        // at 27 and the unit at 80. Without a unit the gap goes too, and the ring sits at the
        // right edge.
        const qreal rowWidth = ringSide + (unit ? ringSpacing + unit->width : 0);
        // The taller of ring and unit sets the row height, and both are centred in it.
        const qreal rowHeight = std::max(ringSide, unit ? unit->height() : 0);
        if (painter) {
            const QRectF ring(width - rowWidth, stack.y + (rowHeight - ringSide) / 2, ringSide, ringSide);
            // A stroke straddles its path, so the path is inset by half the line width: a 42-wide
            // circle with a 4-wide stroke fills the 46-wide square exactly.
            const QRectF circle = ring.adjusted(ringLineWidth / 2, ringLineWidth / 2, -ringLineWidth / 2,
                                                -ringLineWidth / 2);
            painter->save();
            painter->setBrush(Qt::NoBrush);
            painter->setPen(QPen(color(ThemeColorSlot::backgroundSecondary), ringLineWidth, Qt::SolidLine, Qt::FlatCap,
                                 Qt::MiterJoin));
            painter->drawEllipse(circle);
            // Zero progress is skipped because the round cap would still leave a dot at the top.
            if (model_.progress > 0) {
                painter->setPen(
                    QPen(color(ThemeColorSlot::accent), ringLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
                // From twelve o'clock, clockwise: Qt counts sixteenths of a degree anticlockwise.
                painter->drawArc(circle, 90 * 16, -static_cast<int>(std::round(model_.progress * 360 * 16)));
            }
            painter->restore();
            // The number has 46 - 2 × 5 = 36 of width inside the ring. It adds nothing to the
            // natural size, so it is fitted only when drawing.
            const FittedLine number = TextFitting::fitLine({{model_.ringNumber, ringNumberStyle(theme)}},
                                                           ringSide - 2 * ringNumberInset, {.minimumScale = 0.2});
            KTypography::drawLine(*painter, number, ring.center() - QPointF(number.width / 2, number.height() / 2),
                                  color(ThemeColorSlot::textPrimary));
            if (unit) {
                KTypography::drawLine(*painter, *unit,
                                      QPointF(ring.right() + ringSpacing, stack.y + (rowHeight - unit->height()) / 2),
                                      color(ThemeColorSlot::textSecondary));
            }
        }
        stack.naturalWidth = std::max(stack.naturalWidth, rowWidth);
        stack.y += rowHeight;
        pastLabel(stackSpacing);
        break;
    }
    // The one style that shows a caption under its value and does not call pastLabel.
    case DisplayStyle::percent:
        stack.line(TextFitting::fitLine({{model_.percentText, percentageStyle(theme)}}, width, {.minimumScale = 0.5}),
                   color(ThemeColorSlot::accent));
        stack.gap(stackSpacing);
        stack.line(TextFitting::fitLine({{model_.caption, captionStyle(theme)}}, width, {.minimumScale = 0.5}),
                   color(ThemeColorSlot::textSecondary));
        break;
    }
    return {stack.naturalWidth, stack.y};
}

}  // namespace kelvo
