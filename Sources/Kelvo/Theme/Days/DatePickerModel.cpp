/*
 * Does the calendar arithmetic behind the date picker. The state is an instant inside the shown
 * month plus the typed text; the title, day count, blanks and single days are derived from
 * first(), which reduces that instant to the start of its month. The zone is fetched through a
 * callback at each use, so the same instant can be read in a new zone without rebuilding the
 * model.
 */
#include "Kelvo/Theme/Days/DatePickerModel.hpp"

#include <algorithm>
#include <cstdio>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Dates/EventDateRange.hpp"

namespace kelvo {
namespace {

constexpr int lastYear = EventDateRange::maximumYear;

}  // namespace

DatePickerModel::Metrics DatePickerModel::metrics(qreal availableHeight) {
    // A height of exactly 400 already gets the regular sizes.
    if (availableHeight < 400) return {10, 14, 20, 23};
    return {16, 18, 25, 31};
}

// timeZone_ is declared first and so is ready for the two members that call it; it must not be
// empty. Only the shown month is limited: a bound date of 2150-05-01 opens December 2100 while the
// text reads 2150-05-01.
DatePickerModel::DatePickerModel(Date bound, std::function<TimeZone()> timeZone)
    : timeZone_(std::move(timeZone)), month_(std::min(bound, EventDateRange::lastDay(timeZone_()))),
      input_(inputLabel(bound, timeZone_())) {}

Date DatePickerModel::first() const {
    const Calendar& calendar = DateEngine::gregorianCalendar(timeZone_());
    const DateComponents fields = calendar.components(month_);
    DateComponents firstDay;
    // The era has to go along, because the year number alone is the same on both sides of year 1.
    firstDay.era = fields.era;
    firstDay.year = fields.year;
    firstDay.month = fields.month;
    return calendar.date(firstDay).value_or(month_);
}

int DatePickerModel::year() const {
    // Years before the common era count down from 0, as the era-less calendar would.
    const DateComponents fields = DateEngine::gregorianCalendar(timeZone_()).components(first());
    const int year = fields.year.value_or(1);
    // Era 0 with year 1 becomes 0, and era 0 with year 44 becomes -43.
    return fields.era.value_or(1) == 0 ? 1 - year : year;
}

int DatePickerModel::month() const {
    return DateEngine::gregorianCalendar(timeZone_()).component(CalendarUnit::month, first()).value_or(1);
}

int DatePickerModel::dayCount() const {
    const auto range = DateEngine::gregorianCalendar(timeZone_()).rangeOfDaysInMonth(first());
    return range ? range->count() : 0;
}

int DatePickerModel::leadingBlanks() const {
    const int weekday = DateEngine::gregorianCalendar(timeZone_()).component(CalendarUnit::weekday, first()).value_or(2);
    // The calendar numbers weekdays from Sunday = 1. Monday (2) gives 7 % 7 = 0 blanks, Wednesday
    // (4) gives 2, and Sunday (1) gives 6.
    return (weekday + 5) % 7;
}

std::optional<Date> DatePickerModel::day(int n) const {
    // Rejects numbers the month lacks before asking the calendar, so 31 in April yields no date.
    if (n < 1 || n > dayCount()) return std::nullopt;
    const Calendar& calendar = DateEngine::gregorianCalendar(timeZone_());
    DateComponents fields = calendar.components(first());
    DateComponents wanted;
    wanted.era = fields.era;
    wanted.year = fields.year;
    wanted.month = fields.month;
    wanted.day = n;
    return calendar.date(wanted);
}

bool DatePickerModel::isEnabled(int n) const {
    const auto date = day(n);
    return date && EventDateRange::contains(*date, timeZone_());
}

bool DatePickerModel::isSelected(int n, Date bound) const {
    const auto date = day(n);
    // day(n) is a midnight, so a plain equality test would miss a bound date that carries a time
    // of day.
    return date && DateEngine::gregorianCalendar(timeZone_()).isDate(*date, bound);
}

bool DatePickerModel::canGoBack() const { return !(year() <= 1 && month() == 1); }

bool DatePickerModel::canGoForward() const { return !(year() == lastYear && month() == 12); }

void DatePickerModel::goBack() {
    if (!canGoBack()) return;
    // Steps from the first of the month, a day every month has, so there is no 31st to fit into a
    // shorter month. If the calendar gives no result, the shown month stays.
    if (const auto previous = DateEngine::gregorianCalendar(timeZone_()).adding(CalendarUnit::month, -1, first())) {
        month_ = *previous;
    }
}

void DatePickerModel::goForward() {
    if (!canGoForward()) return;
    if (const auto next = DateEngine::gregorianCalendar(timeZone_()).adding(CalendarUnit::month, 1, first())) {
        month_ = *next;
    }
}

std::string DatePickerModel::title() const {
    // zh_CN's pattern for yMMMM, y年M月, with the four-digit year every date of Kelvo's has.
    char text[32];
    std::snprintf(text, sizeof text, "%04d年%d月", year(), month());
    return text;
}

// Parses the stored text, so the caller must pass the latest text to setInput first. The shown
// month is not moved.
std::optional<Date> DatePickerModel::commitInput() {
    const auto date = EventDateRange::parse(input_, timeZone_());
    if (!date) invalid_ = true;
    return date;
}

Date DatePickerModel::today(Date now) const {
    // One copy of the zone serves both the start of the day and the limit, so the two are compared
    // on the same terms.
    const TimeZone zone = timeZone_();
    return std::min(DateEngine::gregorianCalendar(zone).startOfDay(now), EventDateRange::lastDay(zone));
}

std::string DatePickerModel::inputLabel(Date date, const TimeZone& timeZone) {
    const DateComponents fields = DateEngine::gregorianCalendar(timeZone).components(date);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", fields.year.value_or(0), fields.month.value_or(0),
                  fields.day.value_or(0));
    return text;
}

}  // namespace kelvo
