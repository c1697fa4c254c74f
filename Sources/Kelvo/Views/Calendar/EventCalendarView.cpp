/*
 * Builds the calendar's widgets once and afterwards only refreshes them from model_. The root
 * hands a snapshot and search text to apply(), and the buttons change the month through the model.
 * When the model emits changed, follow() renews the header, summary, cells and any open agenda,
 * while a change of the month binding alone renews just the title and arrows. Cells are pooled by
 * grid position, so a cell finds its date through its index at the moment of use. The cell size
 * depends on both the scroll area's height and the number of rows, so a change of either leads to
 * fitCells().
 */
#include "Kelvo/Views/Calendar/EventCalendarView.hpp"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Kelvo/Theme/Containers/KScrollView.hpp"
#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KIconButton.hpp"
#include "Kelvo/Theme/Controls/KSymbolImage.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Overlays/KOverlayModifiers.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/Calendar/CalendarDayAgenda.hpp"
#include "Kelvo/Views/Calendar/CalendarDayCell.hpp"
#include "Kelvo/Views/Calendar/CalendarMonthChooser.hpp"
#include "Kelvo/Views/Calendar/CalendarTexts.hpp"

namespace kelvo {
namespace {

// The accent dot before "今天" in the legend.
class LegendDot : public QWidget {
public:
    LegendDot() { setFixedSize(EventCalendarView::legendDot, EventCalendarView::legendDot); }

protected:
    void paintEvent(QPaintEvent*) override {
        // The colour is looked up at each paint, so a repaint is enough to pick up a new theme.
        const KEnv& env = KEnv::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(themeColor(env.theme, ThemeColorSlot::accent, env.dark));
        painter.drawEllipse(QRectF(rect()));
    }
};

}  // namespace

EventCalendarView::EventCalendarView(ViewServices& services, KBinding<CalendarMonth> month, QWidget* parent)
    : QWidget(parent), services_(services), model_(services, std::move(month)) {
    setObjectName(QStringLiteral("eventCalendar"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Created without a parent because scroll_ receives it further down, once the header and grid
    // are in place.
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(horizontalPadding, topPadding, horizontalPadding, bottomPadding);
    stack->setSpacing(stackSpacing);

    // The header: title and summary, then the navigation.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(headerSpacing);
    auto* titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(titleStackSpacing);
    titleButton_ = new KPlainButton;
    titleButton_->setObjectName(QStringLiteral("monthTitleButton"));
    titleButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* titleLabel = new QWidget;
    auto* titleRow = new QHBoxLayout(titleLabel);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(titleSpacing);
    title_ = new KText(QString(), titlePoints, QFont::Medium, ThemeColorSlot::textPrimary);
    title_->setObjectName(QStringLiteral("monthTitle"));
    titleRow->addWidget(title_, 0, Qt::AlignVCenter);
    titleRow->addWidget(new KSymbolImage("chevron.down", chevronPoints, false, ThemeColorSlot::textPrimary), 0,
                        Qt::AlignVCenter);
    // The title text and its chevron become the content of one button, so both react to the same
    // click.
    titleButton_->setContent(titleLabel);
    titles->addWidget(titleButton_, 0, Qt::AlignLeft);
    summary_ = new KText(QString(), summaryPoints, QFont::Normal, ThemeColorSlot::textSecondary);
    summary_->setObjectName(QStringLiteral("monthSummary"));
    titles->addWidget(summary_);
    // The titles get the stretch and the navigation none, so spare width goes to the titles and
    // the buttons stay at the trailing edge.
    header->addLayout(titles, 1);
    header->addSpacing(minimumHeaderGap);

    auto* navigation = new QHBoxLayout;
    navigation->setContentsMargins(0, 0, 0, 0);
    navigation->setSpacing(navigationSpacing);
    previous_ = new KIconButton("chevron.left", QString::fromUtf8(CalendarTexts::previousMonth), navigationHitSize);
    previous_->setObjectName(QStringLiteral("previousMonth"));
    current_ = new KGhostButton(QString::fromUtf8(CalendarTexts::currentMonth));
    current_->setObjectName(QStringLiteral("currentMonth"));
    current_->setAccessibleName(QString::fromUtf8(CalendarTexts::currentMonthLabel));
    next_ = new KIconButton("chevron.right", QString::fromUtf8(CalendarTexts::nextMonth), navigationHitSize);
    next_->setObjectName(QStringLiteral("nextMonth"));
    // The pointers have different classes and a braced list in a range-for needs a single element
    // type, hence the casts.
    for (QWidget* control : {static_cast<QWidget*>(previous_), static_cast<QWidget*>(current_), static_cast<QWidget*>(next_)})
        navigation->addWidget(control, 0, Qt::AlignVCenter);
    header->addLayout(navigation);
    stack->addLayout(header);

    // The weekday row and the cells share one grid, so the labels stand over their columns.
    auto* gridHost = new QWidget;
    grid_ = new QGridLayout(gridHost);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(gridSpacing);
    for (int column = 0; column < 7; ++column) {
        // Equal stretch shares spare width evenly between the columns, and the minimum keeps a
        // column wide enough for a cell when space is short.
        grid_->setColumnStretch(column, 1);
        grid_->setColumnMinimumWidth(column, CalendarDayCell::minimumWidth);
        // Columns 5 and 6 take the accent colour, so the weekday texts and the model's cells both
        // have to run from Monday to Sunday.
        const bool weekend = column >= 5;
        auto* label = new KText(QString::fromUtf8(CalendarTexts::weekdays[column]), weekdayPoints, QFont::Medium,
                                weekend ? ThemeColorSlot::accent : ThemeColorSlot::textSecondary);
        label->setAccessibleName(QString::fromUtf8(CalendarTexts::weekdayPrefix) +
                                 QString::fromUtf8(CalendarTexts::weekdays[column]));
        label->setFixedHeight(weekdayHeight);
        grid_->addWidget(label, 0, column, Qt::AlignCenter);
    }
    stack->addWidget(gridHost);
    // Takes up the height left under the grid, so the rows keep their cell height at the top
    // instead of spreading apart.
    stack->addStretch(1);

    scroll_ = new KScrollView(false, content);
    scroll_->setObjectName(QStringLiteral("calendarScroll"));
    // The size of scroll_ is settled by the layout, after this constructor has run, so
    // eventFilter() watches its resizes to refit the cells.
    scroll_->installEventFilter(this);
    outer->addWidget(scroll_, 1);

    // The legend stays below the scroll area.
    auto* legend = new QWidget;
    legend->setObjectName(QStringLiteral("calendarLegend"));
    auto* legendRow = new QHBoxLayout(legend);
    legendRow->setContentsMargins(horizontalPadding, legendTopPadding, horizontalPadding, legendBottomPadding);
    legendRow->setSpacing(legendSpacing);
    legendRow->addWidget(new LegendDot, 0, Qt::AlignVCenter);
    legendRow->addWidget(new KText(QString::fromUtf8(CalendarTexts::legendToday), legendPoints, QFont::Normal,
                                   ThemeColorSlot::textSecondary));
    // Pushes the hint to the trailing edge, away from the dot and its label.
    legendRow->addStretch(1);
    legendRow->addWidget(new KText(QString::fromUtf8(CalendarTexts::legendHint), legendPoints, QFont::Normal,
                                   ThemeColorSlot::textSecondary));
    outer->addWidget(legend);

    // The click handler and the popover hold the same binding: the click sets it to true and the
    // popover takes its open state from it. The lambdas copy their bindings, so they don't refer
    // to these locals after the constructor returns.
    KBinding<bool> choosing = model_.choosingMonthBinding();
    connect(titleButton_, &QAbstractButton::clicked, this, [choosing] { choosing.set(true); });
    KBinding<CalendarMonth> bound = model_.monthBinding();
    kPopover(titleButton_, choosing, QString::fromUtf8(CalendarTexts::chooserTitle), true, popoverHeaderInset,
             [bound] { return new CalendarMonthChooser(bound); });
    connect(previous_, &QAbstractButton::clicked, this, [this] { model_.goBack(); });
    connect(current_, &QAbstractButton::clicked, this, [this] { model_.goToCurrentMonth(); });
    connect(next_, &QAbstractButton::clicked, this, [this] { model_.goForward(); });
    // A change of the month refreshes only the title and arrows here. The summary and cells are
    // left to the changed signal below, when the model has them ready.
    bound.onChange(this, [this] { followMonth(); });
    connect(&model_, &CalendarViewModel::changed, this, [this] { follow(); });
    // The connections report later changes only, so the first fill is done by hand. It needs
    // scroll_ and grid_, which syncCells() and fitCells() use.
    follow();
}

// Touches no widget itself: what is on screen is renewed by follow() when the model emits changed.
void EventCalendarView::apply(std::shared_ptr<const EventCalendarSnapshot> snapshot, const QString& search) {
    model_.apply(std::move(snapshot), search);
}

void EventCalendarView::followMonth() {
    title_->setText(model_.title());
    titleButton_->setAccessibleName(model_.titleLabel());
    previous_->setEnabled(model_.canGoBack());
    next_->setEnabled(model_.canGoForward());
}

void EventCalendarView::follow() {
    followMonth();
    summary_->setText(model_.summary());
    syncCells();
    // An open agenda shows its date as the new snapshot has it.
    if (agenda_ && model_.selectedDay()) {
        // If the model no longer has the selected day, the open agenda keeps the date it last
        // showed. agenda_ is a QPointer, so it reads as null once the agenda widget is destroyed.
        if (const EventCalendarDay* day = model_.day(*model_.selectedDay())) agenda_->setDay(*day);
    }
}

// Makes the cell for one grid position, not for one date. The cell is reused from month to month,
// so its handlers capture the index and ask the model when they run; a captured date would be
// stale after the first month step.
CalendarDayCell* EventCalendarView::makeCell(std::size_t index) {
    auto* cell = new CalendarDayCell;
    cell->setObjectName(QStringLiteral("calendarDay"));
    connect(cell, &QAbstractButton::clicked, this, [this, index] {
        // The index can lie past the end when the shown month has fewer rows than an earlier one:
        // cell 35 exists after a six-row month, but a five-row month has only indices 0 to 34. A
        // position without a date ignores the click.
        if (index < model_.cells().size() && model_.cells()[index].date) model_.selectDay(*model_.cells()[index].date);
    });
    kPopover(cell, model_.agendaPresented(index), QString::fromUtf8(CalendarTexts::agendaTitle), true, popoverHeaderInset,
             [this]() -> QWidget* {
                 const EventCalendarDay* day = model_.selectedDay() ? model_.day(*model_.selectedDay()) : nullptr;
                 // The factory has to return a widget, so an empty one stands in when the selected
                 // day is gone.
                 if (!day) return new QWidget;
                 agenda_ = new CalendarDayAgenda(services_, *day);
                 return agenda_.data();
             });
    return cell;
}

// Brings the pool in line with the model's cells. Making, showing and hiding happen only when the
// number of cells changes, but binding runs on each call, since the dates or events can change
// while the count stays the same.
void EventCalendarView::syncCells() {
    const std::vector<CalendarCellModel>& models = model_.cells();
    // Cells are made once and kept: a month of fewer rows hides the last ones, so a month step
    // only rebinds them.
    if (models.size() != shown_.size()) {
        while (cells_.size() < models.size()) {
            const std::size_t index = cells_.size();
            CalendarDayCell* cell = makeCell(index);
            // A new cell needs the current metrics now, because fitCells() returns early when the
            // metrics haven't changed and would leave it without them.
            cell->setMetrics(metrics_);
            cells_.push_back(cell);
            // Row 0 holds the weekday labels, so cells start at row 1: index 6 goes to row 1,
            // column 6, and index 7 to row 2, column 0.
            grid_->addWidget(cell, 1 + static_cast<int>(index) / 7, static_cast<int>(index) % 7);
        }
        for (std::size_t index = 0; index < cells_.size(); ++index) cells_[index]->setVisible(index < models.size());
        // shown_ is always the leading part of cells_, and its size is what the next call compares
        // with the model.
        shown_.assign(cells_.begin(), cells_.begin() + static_cast<std::ptrdiff_t>(models.size()));
        // A different number of rows divides the same height differently, so the fit is worked out
        // again even without a resize.
        fitCells();
    }
    for (std::size_t index = 0; index < models.size(); ++index) cells_[index]->bind(models[index]);
}

void EventCalendarView::fitCells() {
    const CalendarCellMetrics metrics = CalendarCellMetrics::make(scroll_->height(), model_.rowCount());
    // Dragging the window edge sends many resizes, and those that lead to the same metrics stop
    // here without touching a cell.
    if (metrics.height == metrics_.height && metrics.compact == metrics_.compact && metrics.tight == metrics_.tight) return;
    metrics_ = metrics;
    // Hidden cells are updated too, so they have the right size when a longer month shows them
    // again.
    for (CalendarDayCell* cell : cells_) cell->setMetrics(metrics_);
}

bool EventCalendarView::eventFilter(QObject* watched, QEvent* event) {
    // Only observes the resize: the base implementation returns false, so scroll_ still handles
    // the event itself.
    if (watched == scroll_ && event->type() == QEvent::Resize) fitCells();
    return QWidget::eventFilter(watched, event);
}

}  // namespace kelvo
