#pragma once

#include <memory>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "Kelvo/Theme/Environment/KBinding.hpp"
#include "Kelvo/Views/Calendar/CalendarDayAgenda.hpp"
#include "Kelvo/Views/Calendar/CalendarCellMetrics.hpp"
#include "Kelvo/Views/Calendar/CalendarViewModel.hpp"

class QGridLayout;

namespace kelvo {

class CalendarDayCell;
class KButton;
class KIconButton;
class KPlainButton;
class KScrollView;
class KText;

// The main window's month calendar: the header (the month title that opens the month chooser, the
// summary, previous, "本月" and next), the weekday row, one cell per date of the grid (a date of the
// month opens its agenda) and the legend. It draws the snapshot the root view hands it and changes
// the month only through its binding.
class EventCalendarView : public QWidget {
    Q_OBJECT

public:
    EventCalendarView(ViewServices& services, KBinding<CalendarMonth> month, QWidget* parent = nullptr);

    static constexpr int horizontalPadding = 24;
    static constexpr int topPadding = 18;
    static constexpr int bottomPadding = 8;
    static constexpr int stackSpacing = 12;
    static constexpr int headerSpacing = 12;
    static constexpr int titleStackSpacing = 5;
    static constexpr int titleSpacing = 8;
    static constexpr int minimumHeaderGap = 6;
    static constexpr int navigationSpacing = 2;
    static constexpr qreal navigationHitSize = 32;
    static constexpr qreal titlePoints = 23;
    static constexpr qreal chevronPoints = 11;
    static constexpr qreal summaryPoints = 11;
    static constexpr int gridSpacing = 5;
    static constexpr qreal weekdayPoints = 11;
    static constexpr int weekdayHeight = 23;
    static constexpr int legendSpacing = 5;
    static constexpr int legendTopPadding = 6;
    static constexpr int legendBottomPadding = 18;
    static constexpr int legendDot = 5;
    static constexpr qreal legendPoints = 10;
    static constexpr qreal popoverHeaderInset = 14;

    // The root calls it after every change of its state.
    void apply(std::shared_ptr<const EventCalendarSnapshot> snapshot, const QString& search);
    CalendarViewModel& model() { return model_; }

    KPlainButton* titleButton() const { return titleButton_; }
    KText* titleText() const { return title_; }
    KText* summaryText() const { return summary_; }
    KIconButton* previousButton() const { return previous_; }
    KButton* currentMonthButton() const { return current_; }
    KIconButton* nextButton() const { return next_; }
    KScrollView* scrollView() const { return scroll_; }
    // The cells of the shown month, row by row.
    const std::vector<CalendarDayCell*>& cells() const { return shown_; }
    const CalendarCellMetrics& cellMetrics() const { return metrics_; }
    // The open agenda; none while closed.
    CalendarDayAgenda* agenda() const { return agenda_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followMonth();
    void follow();
    void syncCells();
    void fitCells();
    CalendarDayCell* makeCell(std::size_t index);

    ViewServices& services_;
    CalendarViewModel model_;
    KPlainButton* titleButton_;
    KText* title_;
    KText* summary_;
    KIconButton* previous_;
    KButton* current_;
    KIconButton* next_;
    KScrollView* scroll_;
    QGridLayout* grid_;
    // Every cell made so far (up to six weeks); the first `shown_.size()` show.
    std::vector<CalendarDayCell*> cells_;
    std::vector<CalendarDayCell*> shown_;
    QPointer<CalendarDayAgenda> agenda_;
    CalendarCellMetrics metrics_;
};

}  // namespace kelvo
