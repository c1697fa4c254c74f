/*
 * Paints one date of the month grid from two inputs: bind brings what to show, setMetrics the
 * measures to lay it out by. Both store their value and ask for a repaint, and paintEvent then
 * works everything out afresh from the two, with colours read from the environment at that moment.
 * It paints back to front: card, border, top row, then the occurrences, moving one running top
 * edge down from row to row.
 */
#include "Kelvo/Views/Calendar/CalendarDayCell.hpp"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "Kelvo/Theme/Days/KIconTile.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"

namespace kelvo {

CalendarDayCell::CalendarDayCell(QWidget* parent) : KPlainButton(parent) {
    registerFactory();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setHitCornerRadius(cornerRadius);
    // A widget's height is a whole number. It must be rounded the same way here, in setMetrics and
    // in sizeHint, or the layout's hint and the fixed height would disagree.
    setFixedHeight(static_cast<int>(std::round(metrics_.height)));
}

void CalendarDayCell::bind(const CalendarCellModel& cell) {
    // An equal model stops here, so a cell whose content stayed the same is not repainted.
    if (cell == cell_) return;
    cell_ = cell;
    setEnabled(cell_.isEnabled());
    setAccessibleName(cell_.dayLabel);
    setToolTip(cell_.dayLabel);
    update();
}

void CalendarDayCell::setMetrics(const CalendarCellMetrics& metrics) {
    metrics_ = metrics;
    setFixedHeight(static_cast<int>(std::round(metrics_.height)));
    // Needed besides setFixedHeight: metrics that round to the same height can still differ in
    // padding or spacing.
    update();
}

QSize CalendarDayCell::sizeHint() const { return {minimumWidth, static_cast<int>(std::round(metrics_.height))}; }

void CalendarDayCell::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    const auto color = [&env](ThemeColorSlot slot) { return themeColor(env.theme, slot, env.dark); };
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(contentOpacity());

    // The card and its border, as wide as the column and exactly the cell's height.
    const QRectF card = QRectF(rect());
    if (cell_.isInMonth) {
        fillRoundedRect(painter, card, cornerRadius, color(ThemeColorSlot::cardBackground));
    } else {
        QColor faded = color(ThemeColorSlot::backgroundSecondary);
        // Scales the alpha the theme colour already has instead of replacing it: 1 becomes 0.35,
        // 0.5 becomes 0.175.
        faded.setAlphaF(faded.alphaF() * outsideFillOpacity);
        fillRoundedRect(painter, card, cornerRadius, faded);
    }
    const qreal stroke = cell_.isToday ? todayBorderWidth : borderWidth;
    QColor border = color(cell_.isToday ? ThemeColorSlot::accent : ThemeColorSlot::divider);
    if (cell_.isToday) border.setAlphaF(border.alphaF() * todayBorderOpacity);
    QPainterPath outline;
    // A stroke lies half on each side of its path. Insetting by half its width, 0.5 for today's
    // border of 1, keeps the outer half from being cut off at the widget's edge.
    outline.addRoundedRect(card.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2), cornerRadius, cornerRadius);
    painter.strokePath(outline, QPen(border, stroke));

    painter.save();
    // The rows below are placed without checking the height left, so the clip holds a row that
    // runs too low inside the card.
    painter.setClipRect(card);
    const qreal padding = metrics_.padding();
    const qreal frame = metrics_.numberFrame();
    const qreal right = card.width() - padding;

    // The top row: the number in its frame and, from three occurrences on, the count.
    const QRectF numberFrame(padding, padding, frame, frame);
    if (cell_.isToday) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(ThemeColorSlot::accent));
        painter.drawEllipse(numberFrame);
    }
    const ThemeColorSlot numberColor = cell_.isToday    ? ThemeColorSlot::onAccent
                                       : cell_.isInMonth ? ThemeColorSlot::textPrimary
                                                         : ThemeColorSlot::textTertiary;
    const TextStyle numberStyle =
        KTypography::scaled(env.theme, numberPoints, cell_.isToday ? QFont::DemiBold : QFont::Normal);
    const FittedLine number = TextFitting::fitLine({{QString::number(cell_.day), numberStyle}}, right - padding, {});
    const qreal topRowHeight = std::max(frame, number.height());
    KTypography::drawLine(painter, number,
                          QPointF(numberFrame.center().x() - number.width / 2, padding + (topRowHeight - number.height()) / 2),
                          color(numberColor));
    if (!cell_.count.isEmpty()) {
        // With a card 100 wide, padding 4 and a number frame of 20, right is 96 and the room is 96
        // - 24 - 2 = 70.
        const qreal room = right - numberFrame.right() - topRowSpacing;
        const FittedLine count = TextFitting::fitLine({{cell_.count, KTypography::scaled(env.theme, countPoints)}}, room, {});
        KTypography::drawLine(painter, count, QPointF(right - count.width, padding + (topRowHeight - count.height()) / 2),
                              color(ThemeColorSlot::accent));
    }

    // The first two occurrences, tile and name, in the accent.
    const TextStyle nameStyle = KTypography::scaled(env.theme, namePoints, QFont::Medium);
    qreal top = padding + topRowHeight;
    for (const CalendarOccurrenceLook& look : cell_.shown) {
        top += metrics_.spacing();
        // Tile and gap take 15, more than a narrow column may have. A card 20 wide with padding 4
        // would give 16 - 4 - 15 = -3, hence the floor of 0.
        const FittedLine name = TextFitting::fitLine({{look.name, nameStyle}},
                                                     std::max<qreal>(0, right - padding - tileSide - occurrenceSpacing), {});
        const qreal rowHeight = std::max(tileSide, name.height());
        const KIconTile tile{look.iconFile, look.calendarKind, look.icon, tileSide, std::nullopt,
                             look.name.toStdString(), std::nullopt};
        tile.paint(painter, QPointF(padding, top + (rowHeight - tileSide) / 2), env);
        KTypography::drawLine(painter, name, QPointF(padding + tileSide + occurrenceSpacing, top + (rowHeight - name.height()) / 2),
                              color(ThemeColorSlot::accent));
        top += rowHeight;
    }
    painter.restore();
}

}  // namespace kelvo
