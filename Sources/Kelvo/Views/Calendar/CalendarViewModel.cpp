/*
 * Turns the snapshot handed to apply into ready-to-draw cells and texts, and keeps track of the
 * date whose agenda is open. Navigation writes the month binding and nothing else: the cells stay
 * as they are until apply brings another snapshot. Changes of the month or the clock's zone arrive
 * through noteMonthAndZone, which closes the agenda. Every change of the selected date passes
 * through setSelectedDay, whose signal the agenda bindings listen to.
 */
#include "Kelvo/Views/Calendar/CalendarViewModel.hpp"

#include "Kelvo/Services/Shell/AppTimeZone.hpp"
#include "Kelvo/Views/Calendar/CalendarTexts.hpp"

namespace kelvo {
namespace {

constexpr std::size_t shownOccurrences = 2;
// One more than shownOccurrences, so the count appears as soon as an occurrence is left out.
// Change the two together.
constexpr std::size_t countFrom = 3;
// Months of dates already written; a long walk through the years starts afresh.
constexpr std::size_t maximumDateTexts = 2000;

}  // namespace

std::optional<EventIcon> occurrenceIcon(const Event& event) { return event.shownPresetIcon(); }

CalendarOccurrenceLook CalendarOccurrenceLook::of(const Event& event) {
    return {QString::fromStdString(event.name()), occurrenceIcon(event), event.iconFile(), event.calendarKind()};
}

// seenMonth_ is read from month_, not from the moved-from parameter, which works because month_ is
// declared before it in the class.
CalendarViewModel::CalendarViewModel(ViewServices& services, KBinding<CalendarMonth> month, QObject* parent)
    : QObject(parent),
      services_(services),
      month_(std::move(month)),
      seenMonth_(month_.get()),
      seenZone_(services.clock.timeZone().identifier()) {
    month_.onChange(this, [this] { noteMonthAndZone(); });
    connect(&services_.clock, &AppClock::nowChanged, this, [this] { noteMonthAndZone(); });
}

// Snapshots are compared by pointer, so a new object with equal content still rebuilds the cells.
// The first call never counts as a change of search.
void CalendarViewModel::apply(std::shared_ptr<const EventCalendarSnapshot> snapshot, const QString& search) {
    const bool searchChanged = applied_ && search != search_;
    // The root applies after every change of its state; the same snapshot again changes nothing.
    if (applied_ && snapshot == snapshot_ && !searchChanged) {
        noteMonthAndZone();
        return;
    }
    applied_ = true;
    snapshot_ = std::move(snapshot);
    search_ = search;
    noteMonthAndZone();
    // The cells are still the old ones when this emits, but agendaPresented already reads false
    // because no date is selected.
    if (searchChanged) setSelectedDay(std::nullopt);
    rebuildCells();
    emit changed();
}

void CalendarViewModel::noteMonthAndZone() {
    const CalendarMonth month = month_.get();
    const std::string zone = services_.clock.timeZone().identifier();
    // The clock's signal also arrives when neither value moved; without this return it would close
    // an open agenda.
    if (month == seenMonth_ && zone == seenZone_) return;
    seenMonth_ = month;
    seenZone_ = zone;
    setSelectedDay(std::nullopt);
}

QString CalendarViewModel::title() const {
    const CalendarMonth month = month_.get();
    return CalendarTexts::monthTitle(month.year(), month.month());
}

QString CalendarViewModel::titleLabel() const {
    const CalendarMonth month = month_.get();
    return CalendarTexts::monthTitleLabel(month.year(), month.month());
}

QString CalendarViewModel::summary() const {
    if (!snapshot_ || snapshot_->occurrences().empty()) {
        return QString::fromUtf8(search_.isEmpty() ? CalendarTexts::noDays : CalendarTexts::noMatchingDays);
    }
    return CalendarTexts::summary(snapshot_->eventCount(), static_cast<int>(snapshot_->occurrences().size()),
                                  snapshot_->occupiedDayCount());
}

// The result points into the snapshot, so do not keep it past the next apply, which may release
// that snapshot. Cells without a date never match.
const EventCalendarDay* CalendarViewModel::day(Date date) const {
    if (!snapshot_) return nullptr;
    for (const EventCalendarDay& cell : snapshot_->days()) {
        if (cell.date == date) return &cell;
    }
    return nullptr;
}

std::optional<CalendarMonth> CalendarViewModel::step(int months) const {
    return month_.get().adding(months, services_.clock.timeZone());
}

void CalendarViewModel::goBack() {
    // With no month to step to, nothing is written and the view stays where it is.
    if (const auto month = step(-1)) month_.set(*month);
}

void CalendarViewModel::goForward() {
    if (const auto month = step(1)) month_.set(*month);
}

void CalendarViewModel::goToCurrentMonth() {
    month_.set(CalendarMonth::containing(services_.clock.now(), services_.clock.timeZone()));
}

void CalendarViewModel::selectDay(Date date) {
    const EventCalendarDay* cell = day(date);
    // Dates of the neighbouring months that fill up the grid are ignored, and so is a date outside
    // it.
    if (cell && cell->isInMonth) setSelectedDay(date);
}

KBinding<bool> CalendarViewModel::agendaPresented(std::size_t cell) {
    // The test of selectedDay_ comes first because a cell without a date would otherwise equal an
    // empty selection and read as open. The size test covers a binding kept while the grid has
    // shrunk.
    auto open = [this, cell] { return selectedDay_ && cell < cells_.size() && cells_[cell].date == selectedDay_; };
    return KBinding<bool>(
        open,
        [this, open](const bool& presented) {
            // A late close from another cell must not shut the present agenda: if the selection
            // moved from place 10 to 11, a false written by 10 finds open() false and does
            // nothing.
            if (!presented && open()) setSelectedDay(std::nullopt);
        },
        [this](QObject* context, std::function<void()> handler) {
            return connect(this, &CalendarViewModel::selectedDayChanged, context,
                           [handler = std::move(handler)] { handler(); });
        });
}

void CalendarViewModel::setSelectedDay(std::optional<Date> date) {
    if (date == selectedDay_) return;
    selectedDay_ = date;
    emit selectedDayChanged();
}

QString CalendarViewModel::dayLabel(const EventCalendarDay& day, const QString& dateText) {
    QString label = dateText;
    if (day.isToday) label += QString::fromUtf8(CalendarTexts::todaySuffix);
    QString names;
    for (std::size_t index = 0; index < day.occurrences.size(); ++index) {
        // Every occurrence takes its place, so two nameless days still read as two.
        if (index > 0) names += QString::fromUtf8(CalendarTexts::nameSeparator);
        names += QString::fromStdString(day.occurrences[index].event->name());
    }
    if (names.isEmpty()) return label + QString::fromUtf8(CalendarTexts::emptyDaySuffix);
    return label + CalendarTexts::namesSuffix(static_cast<int>(day.occurrences.size()), names);
}

QString CalendarViewModel::dateText(Date date) {
    // The key is the exact instant, so two instants of the same day are stored as separate
    // entries.
    const double key = date.timeIntervalSinceReferenceDate();
    if (const auto found = dateTexts_.find(key); found != dateTexts_.end()) return found->second;
    const DateFormatStyle style = AppTimeZone::dateStyle(DateFormatStyle::DateStyle::complete,
                                                         DateFormatStyle::TimeStyle::omitted, services_.defaults);
    QString text = QString::fromStdString(style.format(date));
    dateTexts_.emplace(key, text);
    return text;
}

void CalendarViewModel::rebuildCells() {
    // The date texts follow the application zone; a new zone writes every date anew.
    const std::string zone = AppTimeZone::current(services_.defaults).identifier();
    // The limit is tested only here, before the cells are filled, so one rebuild may run past it:
    // 2000 entries stay, 2001 are dropped at the next rebuild.
    if (zone != dateTextsZone_ || dateTexts_.size() > maximumDateTexts) {
        dateTexts_.clear();
        dateTextsZone_ = zone;
    }
    // Cleared before the test for a snapshot, so that a null one leaves an empty grid and not the
    // previous month's cells.
    cells_.clear();
    if (!snapshot_) return;
    cells_.reserve(snapshot_->days().size());
    for (const EventCalendarDay& day : snapshot_->days()) {
        CalendarCellModel cell;
        cell.date = day.date;
        cell.day = day.day;
        cell.isInMonth = day.isInMonth;
        cell.isToday = day.isToday;
        for (std::size_t index = 0; index < day.occurrences.size() && index < shownOccurrences; ++index) {
            cell.shown.push_back(CalendarOccurrenceLook::of(*day.occurrences[index].event));
        }
        if (day.occurrences.size() >= countFrom) {
            cell.count = CalendarTexts::occurrenceCount(static_cast<int>(day.occurrences.size()));
        }
        // A cell without a date gets a label that starts with an empty date text; isEnabled keeps
        // such a cell from being clicked.
        cell.dayLabel = dayLabel(day, day.date ? dateText(*day.date) : QString());
        cells_.push_back(std::move(cell));
    }
}

}  // namespace kelvo
