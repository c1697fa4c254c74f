#pragma once

#include "Kelvo/Theme/Controls/KPlainButton.hpp"
#include "Kelvo/Theme/Environment/KAccessible.hpp"
#include "Kelvo/Views/Calendar/CalendarCellMetrics.hpp"
#include "Kelvo/Views/Calendar/CalendarViewModel.hpp"

namespace kelvo {

// One date of the month grid, painted whole: its number (on the accent circle today), up to two
// occurrences with their tiles, the count from three on, on its card. Rebound as the month changes.
class CalendarDayCell : public KPlainButton, public KAccessibleElement {
    Q_OBJECT

public:
    explicit CalendarDayCell(QWidget* parent = nullptr);

    static constexpr qreal cornerRadius = 8;
    static constexpr qreal numberPoints = 11;
    static constexpr qreal countPoints = 9;
    static constexpr qreal namePoints = 10;
    static constexpr qreal tileSide = 12;
    static constexpr qreal topRowSpacing = 2;
    static constexpr qreal occurrenceSpacing = 3;
    static constexpr qreal outsideFillOpacity = 0.35;
    static constexpr qreal todayBorderOpacity = 0.6;
    static constexpr qreal todayBorderWidth = 1;
    static constexpr qreal borderWidth = 0.5;
    static constexpr int minimumWidth = 10;

    void bind(const CalendarCellModel& cell);
    void setMetrics(const CalendarCellMetrics& metrics);
    const CalendarCellModel& cell() const { return cell_; }
    const CalendarCellMetrics& metrics() const { return metrics_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    bool accessibleSelected() const override { return cell_.isToday; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CalendarCellModel cell_;
    CalendarCellMetrics metrics_;
};

}  // namespace kelvo
