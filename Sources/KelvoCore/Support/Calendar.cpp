/*
 * Turns instants into calendar fields and back, and does day, month and year arithmetic, for one
 * calendar in one zone. Most questions go first to the Gregorian helpers that read the zone's
 * table of offsets; when these return nothing, as they do for the Chinese calendar, the same
 * question goes to the ICU object. That object is working state: even const methods load an
 * instant or fields into it before they read a result, so calls must not overlap on one instance.
 * Differences go straight to ICU.
 */
#include "KelvoCore/Support/Calendar.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>

namespace kelvo {
namespace {

// ICU's earliest representable instant in milliseconds; as the Gregorian change it makes the
// calendar proleptic.
constexpr double earliestMillis = -184303902528000000.0;
// ICU pins instants beyond this silently to its limits; such instants have no calendar date here.
constexpr double largestMillis = 183882168921600000.0;

// Hours map to the 24-hour field, as ICU's plain hour field runs only over half a day. The return
// after the switch is reached only by a value outside the enumeration.
UCalendarDateFields fieldOf(CalendarUnit unit) {
    switch (unit) {
        case CalendarUnit::era: return UCAL_ERA;
        case CalendarUnit::year: return UCAL_YEAR;
        case CalendarUnit::month: return UCAL_MONTH;
        case CalendarUnit::weekOfYear: return UCAL_WEEK_OF_YEAR;
        case CalendarUnit::day: return UCAL_DATE;
        case CalendarUnit::hour: return UCAL_HOUR_OF_DAY;
        case CalendarUnit::minute: return UCAL_MINUTE;
        case CalendarUnit::second: return UCAL_SECOND;
        case CalendarUnit::weekday: return UCAL_DAY_OF_WEEK;
    }
    return UCAL_DATE;
}

// A template so that one switch serves both reading and writing: const components yield a const
// reference, others one that can be assigned through.
template <typename Components>
auto& slot(Components& components, CalendarUnit unit) {
    switch (unit) {
        case CalendarUnit::era: return components.era;
        case CalendarUnit::year: return components.year;
        case CalendarUnit::month: return components.month;
        case CalendarUnit::weekOfYear: return components.weekOfYear;
        case CalendarUnit::day: return components.day;
        case CalendarUnit::hour: return components.hour;
        case CalendarUnit::minute: return components.minute;
        case CalendarUnit::second: return components.second;
        case CalendarUnit::weekday: return components.weekday;
    }
    return components.day;
}

// Builds the ICU object on the root locale, so week settings do not follow the user's region. It
// either returns a usable object or throws, which lets the methods use calendar_ without a null
// check.
std::unique_ptr<icu::Calendar> makeCalendar(CalendarIdentifier identifier, const TimeZone& zone) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar;
    if (identifier == CalendarIdentifier::gregorian) {
        auto gregorian = std::make_unique<icu::GregorianCalendar>(zone.icuZone(), icu::Locale::getRoot(), status);
        if (U_SUCCESS(status)) gregorian->setGregorianChange(earliestMillis, status);
        calendar = std::move(gregorian);
    } else {
        calendar.reset(icu::Calendar::createInstance(zone.icuZone(), icu::Locale("root@calendar=chinese"), status));
    }
    if (U_FAILURE(status) || !calendar) throw std::runtime_error("ICU could not create a calendar");
    // Lenient mode is what lets date() roll overflowing fields over: 30 February 2023 becomes 2
    // March instead of an error.
    calendar->setLenient(true);
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    return calendar;
}

std::optional<Date> dateFromMillis(double millis) {
    if (!std::isfinite(millis)) return std::nullopt;
    return Date::fromSecondsSince1970(millis / 1000.0);
}

}  // namespace

std::string_view calendarIdentifierName(CalendarIdentifier identifier) {
    return identifier == CalendarIdentifier::gregorian ? "gregorian" : "chinese";
}

std::optional<int> DateComponents::value(CalendarUnit unit) const {
    return slot(*this, unit);
}

// The calendar is built from the member timeZone_, as the parameter has been moved from by then.
// This relies on identifier_ and timeZone_ being declared before calendar_, since members are
// initialised in declaration order.
Calendar::Calendar(CalendarIdentifier identifier, TimeZone timeZone)
    : identifier_(identifier), timeZone_(std::move(timeZone)), calendar_(makeCalendar(identifier_, timeZone_)) {
    UErrorCode status = U_ZERO_ERROR;
    firstWeekday_ = calendar_->getFirstDayOfWeek(status);
    minimalDaysInFirstWeek_ = calendar_->getMinimalDaysInFirstWeek();
}

// The clone gives the copy its own working state, so the two can be used on separate threads. The
// source must not have been moved from, as a move leaves it without an ICU object.
Calendar::Calendar(const Calendar& other)
    : identifier_(other.identifier_),
      timeZone_(other.timeZone_),
      calendar_(other.calendar_->clone()),
      firstWeekday_(other.firstWeekday_),
      minimalDaysInFirstWeek_(other.minimalDaysInFirstWeek_) {}

Calendar& Calendar::operator=(const Calendar& other) {
    if (this != &other) {
        identifier_ = other.identifier_;
        timeZone_ = other.timeZone_;
        calendar_.reset(other.calendar_->clone());
        firstWeekday_ = other.firstWeekday_;
        minimalDaysInFirstWeek_ = other.minimalDaysInFirstWeek_;
    }
    return *this;
}

Calendar::Calendar(Calendar&&) noexcept = default;
Calendar& Calendar::operator=(Calendar&&) noexcept = default;
Calendar::~Calendar() = default;

std::optional<double> Calendar::millisOf(Date date) {
    const double millis = date.timeIntervalSince1970() * 1000.0;
    // Finiteness is tested on its own because NaN compares false with the limit and would pass the
    // second test.
    if (!std::isfinite(millis) || std::fabs(millis) > largestMillis) return std::nullopt;
    return millis;
}

// Loads the instant into the shared ICU object. On false nothing was loaded, so the caller must
// stop there rather than read fields left by an earlier call.
bool Calendar::setTime(Date date) const {
    const auto millis = millisOf(date);
    if (!millis) return false;
    UErrorCode status = U_ZERO_ERROR;
    calendar_->setTime(*millis, status);
    return U_SUCCESS(status);
}

DateComponents Calendar::components(Date date) const {
    if (const auto local = localTime(date)) return fieldsOf(*local);
    DateComponents result;
    if (!setTime(date)) return result;
    UErrorCode status = U_ZERO_ERROR;
    auto read = [&](UCalendarDateFields field) -> std::optional<int> {
        // ICU calls do nothing once the status holds a failure, so after one failed read the later
        // ones fail too, and the check at the end discards the partly filled result.
        const int value = calendar_->get(field, status);
        if (U_FAILURE(status)) return std::nullopt;
        return value;
    };
    result.era = read(UCAL_ERA);
    result.year = read(UCAL_YEAR);
    // ICU counts months from 0, so January is read as 0 and stored as 1; date() takes the 1 off
    // again.
    if (auto month = read(UCAL_MONTH)) result.month = *month + 1;
    result.weekOfYear = read(UCAL_WEEK_OF_YEAR);
    result.day = read(UCAL_DATE);
    result.hour = read(UCAL_HOUR_OF_DAY);
    result.minute = read(UCAL_MINUTE);
    result.second = read(UCAL_SECOND);
    result.weekday = read(UCAL_DAY_OF_WEEK);
    if (auto leap = read(UCAL_IS_LEAP_MONTH)) result.isLeapMonth = *leap != 0;
    if (U_FAILURE(status)) return DateComponents{};
    return result;
}

std::optional<int> Calendar::component(CalendarUnit unit, Date date) const {
    return components(date).value(unit);
}

std::optional<Date> Calendar::date(const DateComponents& components) const {
    if (const auto instant = instantOfFields(components)) return instant;
    // Fields left from an earlier call would otherwise mix with the ones set below.
    calendar_->clear();
    if (components.era) {
        calendar_->set(UCAL_ERA, *components.era);
    } else if (identifier_ == CalendarIdentifier::gregorian) {
        calendar_->set(UCAL_ERA, icu::GregorianCalendar::AD);
    }
    calendar_->set(UCAL_YEAR, components.year.value_or(1));
    calendar_->set(UCAL_MONTH, components.month.value_or(1) - 1);
    // In the Chinese calendar a leap month carries the same number as the month it follows, so
    // month 4 and leap month 4 differ only by this flag.
    if (identifier_ == CalendarIdentifier::chinese) {
        calendar_->set(UCAL_IS_LEAP_MONTH, components.isLeapMonth.value_or(false) ? 1 : 0);
    }
    calendar_->set(UCAL_DATE, components.day.value_or(1));
    calendar_->set(UCAL_HOUR_OF_DAY, components.hour.value_or(0));
    calendar_->set(UCAL_MINUTE, components.minute.value_or(0));
    calendar_->set(UCAL_SECOND, components.second.value_or(0));
    calendar_->set(UCAL_MILLISECOND, 0);
    UErrorCode status = U_ZERO_ERROR;
    const double millis = calendar_->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return dateFromMillis(millis);
}

// Tries the zone's table first, then sets the time fields to zero in ICU. Where the zone skips
// midnight, the wall time option chosen in makeCalendar moves the result to the first instant
// after the gap, such as 01:00.
Date Calendar::startOfDay(Date date) const {
    if (const auto local = localTime(date)) {
        if (const auto start = instantOfWallTime(local->day, 0)) return *start;
    }
    if (!setTime(date)) return date;
    calendar_->set(UCAL_HOUR_OF_DAY, 0);
    calendar_->set(UCAL_MINUTE, 0);
    calendar_->set(UCAL_SECOND, 0);
    calendar_->set(UCAL_MILLISECOND, 0);
    UErrorCode status = U_ZERO_ERROR;
    const double millis = calendar_->getTime(status);
    if (U_FAILURE(status)) return date;
    return dateFromMillis(millis).value_or(date);
}

bool Calendar::isDate(Date date, Date inSameDayAs) const {
    // startOfDay returns its argument when it cannot compute a day, so without this check two
    // equal infinities would count as the same day.
    if (!date.isFinite() || !inSameDayAs.isFinite()) return false;
    return startOfDay(date) == startOfDay(inSameDayAs);
}

// Days, months and years have a table route; other units leave the result empty and fall through
// to ICU, as do cases the table cannot answer.
std::optional<Date> Calendar::adding(CalendarUnit unit, int amount, Date date) const {
    if (const auto local = localTime(date)) {
        std::optional<Date> result;
        if (amount == 0) result = dateFromMillis(local->utcMillis);  // read back as ICU reads it back
        else if (unit == CalendarUnit::day) result = addingLocalDays(*local, amount);
        else if (unit == CalendarUnit::month) result = addingLocalMonths(*local, amount);
        else if (unit == CalendarUnit::year) result = addingLocalMonths(*local, 12 * static_cast<std::int64_t>(amount));
        if (result) return result;
    }
    if (!setTime(date)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar_->add(fieldOf(unit), amount, status);
    if (U_FAILURE(status)) return std::nullopt;
    const double millis = calendar_->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return dateFromMillis(millis);
}

std::optional<DayRange> Calendar::rangeOfDaysInMonth(Date date) const {
    if (const auto local = localTime(date)) {
        const CivilDate day = civilFromDays(local->day);
        return DayRange{1, daysInMonth(day.year, day.month) + 1};
    }
    if (!setTime(date)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // ICU works out the month's limits for the instant loaded above. For a month of 30 days the
    // last day is 30 and the half-open range ends at 31.
    const int first = calendar_->getActualMinimum(UCAL_DATE, status);
    const int last = calendar_->getActualMaximum(UCAL_DATE, status);
    if (U_FAILURE(status)) return std::nullopt;
    return DayRange{first, last + 1};
}

// Both routes must number days alike, since one caller may get answers from either: the table
// counts from 1970-01-01, and adding julianDayOf1970 brings that to ICU's Julian day.
std::optional<int> Calendar::dayNumber(Date date) const {
    if (const auto local = localTime(date)) return static_cast<int>(local->day + julianDayOf1970);
    if (!setTime(date)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const int julianDay = calendar_->get(UCAL_JULIAN_DAY, status);
    if (U_FAILURE(status)) return std::nullopt;
    return julianDay;
}

// Goes through the day number rather than the calendar's own fields, so a Chinese calendar also
// yields the Gregorian date of the local day.
std::optional<CivilDate> Calendar::civilDate(Date date) const {
    if (const auto local = localTime(date)) return civilFromDays(local->day);
    const auto julianDay = dayNumber(date);
    if (!julianDay) return std::nullopt;
    return civilFromDays(*julianDay - julianDayOf1970);
}

std::optional<Date> Calendar::startOfDay(const CivilDate& day) const {
    DateComponents components;
    // The calendar numbers the years before the common era backwards, from 1 BC.
    components.era = day.year >= 1 ? 1 : 0;
    // There is no year 0 in the era count: year 0 becomes year 1 of era 0, and year -1 becomes
    // year 2.
    components.year = static_cast<int>(day.year >= 1 ? day.year : 1 - day.year);
    components.month = day.month;
    components.day = day.day;
    const auto date = this->date(components);
    if (!date) return std::nullopt;
    return startOfDay(*date);
}

std::optional<Date> Calendar::startOfExistingDay(const CivilDate& day) const {
    DateComponents wanted;
    wanted.era = 1;
    wanted.year = static_cast<int>(day.year);
    wanted.month = day.month;
    wanted.day = day.day;
    // Inside the zone's table the day's midnight (or the first instant after a skipped one) is
    // one lookup, and reading its day back another; the same answers as the steps below.
    if (day.year >= 1 && day.year <= 9999 && day.month >= 1 && day.month <= 12 && day.day >= 1 &&
        day.day <= daysInMonth(day.year, day.month)) {
        const std::int64_t number = daysFromCivil(day);
        if (const auto start = instantOfWallTime(number, 0)) {
            // When the zone left the day out, the start found lies in a later day and the numbers
            // differ. In Samoa, 30 December 2011 was skipped, so its start reads back as 31
            // December and the answer is absent.
            if (const auto local = localTime(*start)) return local->day == number ? start : std::nullopt;
        }
    }
    const auto date = this->date(wanted);
    if (!date) return std::nullopt;
    const DateComponents found = components(*date);
    // A day that does not exist rolls over instead of failing, so reading the fields back is what
    // exposes it: 30 February 2023 comes back as 2 March and is refused.
    if (found.year != wanted.year || found.month != wanted.month || found.day != wanted.day) return std::nullopt;
    return startOfDay(*date);
}

// Units not asked for stay absent, and any failure drops the whole result rather than returning
// part of it.
DateComponents Calendar::difference(std::initializer_list<CalendarUnit> units, Date from, Date to) const {
    DateComponents result;
    if (!to.isFinite() || !setTime(from)) return result;
    std::vector<CalendarUnit> ordered(units);
    // Order matters, because each step below moves the calendar. From 15 January 2024 to 20 March
    // 2025, year, month and day give 1, 2 and 5; taking days first would give 430 and leave
    // nothing for the others.
    std::sort(ordered.begin(), ordered.end());  // the enumeration runs from the largest unit down
    const double target = to.timeIntervalSince1970() * 1000.0;
    for (CalendarUnit unit : ordered) {
        UErrorCode status = U_ZERO_ERROR;
        // fieldDifference also advances the ICU calendar by the amount it returns, so the next,
        // smaller unit measures only what remains up to the target.
        const int value = calendar_->fieldDifference(target, fieldOf(unit), status);
        if (U_FAILURE(status)) return DateComponents{};
        slot(result, unit) = value;
    }
    return result;
}

}  // namespace kelvo
