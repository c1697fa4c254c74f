/*
 * Measures and draws a countdown as a number followed by an optional unit. The widget keeps the
 * day and moment, refresh() turns them into a model, and the layout is worked out anew from that
 * model for each size hint and each paint. A theme change therefore needs no cached measurements
 * cleared, only a repaint and a new size request.
 */
#include "Kelvo/Theme/Days/KNumberBadge.hpp"

#include <cmath>

#include <QEvent>
#include <QPainter>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"

namespace kelvo {

qreal NumberBadgeLayout::width() const { return number.width + (unit ? spacing + unit->width : 0); }

TextStyle NumberBadgeLayout::numberStyle(const ThemeTokens& theme, qreal numberSize) {
    return KTypography::scaled(theme, numberSize, QFont::Medium);
}

TextStyle NumberBadgeLayout::unitStyle(const ThemeTokens& theme) { return KTypography::scaled(theme, unitPoints); }

NumberBadgeLayout NumberBadgeLayout::make(const NumberBadgeModel& model, const ThemeTokens& theme, qreal numberSize,
                                          qreal maximumWidth) {
    NumberBadgeLayout layout;
    // With 100 to fill and a unit 24 wide, the number gets 100 - 24 - 6 = 70.
    qreal room = maximumWidth;
    if (model.unit) {
        const TextStyle style = unitStyle(theme);
        // The unit is never squeezed: it keeps its ideal width and only the number gives way.
        layout.unit = TextFitting::fitLine({{*model.unit, style}}, TextFitting::width(*model.unit, style), {});
        room -= layout.unit->width + spacing;
    }
    layout.number = TextFitting::fitLine({{model.number, numberStyle(theme, numberSize)}}, room,
                                         {.minimumScale = numberMinimumScale});
    // The larger ascent sets the shared baseline: with ascents of 30 and 11 it lies at 30, so
    // draw() starts the number at the frame's top and the unit 19 below it.
    layout.baseline = std::max(layout.number.ascent, layout.unit ? layout.unit->ascent : 0);
    layout.height = layout.baseline + std::max(layout.number.descent, layout.unit ? layout.unit->descent : 0);
    return layout;
}

void NumberBadgeLayout::draw(QPainter& painter, const QRectF& frame, bool trailing, const KEnv& env) const {
    const qreal left = trailing ? frame.right() - width() : frame.left();
    KTypography::drawLine(painter, number, QPointF(left, frame.top() + baseline - number.ascent),
                          themeColor(env.theme, ThemeColorSlot::accent, env.dark));
    if (unit) {
        KTypography::drawLine(painter, *unit,
                              QPointF(left + number.width + spacing, frame.top() + baseline - unit->ascent),
                              themeColor(env.theme, ThemeColorSlot::textSecondary, env.dark));
    }
}

KNumberBadge::KNumberBadge(const Event& event, Date now, qreal numberSize, std::optional<Date> targetDate,
                           QWidget* parent)
    : QWidget(parent), event_(event), now_(now), targetDate_(targetDate), numberSize_(numberSize) {
    // Comes before refresh(), because setting the accessible name there notifies Qt's
    // accessibility layer, which may then look for this widget's interface.
    registerFactory();
    refresh();
}

void KNumberBadge::refresh() {
    model_ = NumberBadgeModel::make(event_, now_, KEnv::of(this).timeZone(), targetDate_);
    setAccessibleName(model_.accessibilityLabel);
    updateGeometry();
    update();
}

void KNumberBadge::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // An ancestor may have moved into a window with another zone since.
    refresh();
}

void KNumberBadge::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange) refresh();
}

// Hides QWidget::layout(): called on a KNumberBadge, this returns the text measured for the
// current width, not a QLayout.
NumberBadgeLayout KNumberBadge::layout() const {
    return NumberBadgeLayout::make(model_, KEnv::of(this).theme, numberSize_, width());
}

QSize KNumberBadge::sizeHint() const {
    // The huge width keeps the number from shrinking, so the hint is the full-size width; rounding
    // up keeps a fraction of a pixel from squeezing it.
    const NumberBadgeLayout natural = NumberBadgeLayout::make(model_, KEnv::of(this).theme, numberSize_, 1e6);
    return {static_cast<int>(std::ceil(natural.width())), static_cast<int>(std::ceil(natural.height))};
}

void KNumberBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    layout().draw(painter, QRectF(rect()), false, KEnv::of(this));
}

}  // namespace kelvo
