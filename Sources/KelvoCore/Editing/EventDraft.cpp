/*
 * Fills an editing buffer from a new or stored day and works out which date its fields stand for.
 * Setting the repetition or the unit goes through normalizeDisplayUnit, so the unit stays one the
 * repetition allows. For the date, schedule decides whether the draft needs the occurrence engine;
 * unboundedDate uses that or converts the chosen lunar or solar day directly, and resolvedDate
 * applies the supported range last. The zone is passed in on each call and not stored, so callers
 * need to use the same one throughout to get matching answers.
 */
#include "KelvoCore/Editing/EventDraft.hpp"

#include <algorithm>
#include <limits>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Dates/EventDateRange.hpp"

namespace kelvo {
namespace {

// Values beyond int stay out of range instead of wrapping onto a real year, month or day.
int saturated(std::int64_t value) {
    // 5000000000 becomes 2147483647, whereas a bare cast would give 705032704.
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

std::optional<int> gregorianYear(Date date, const TimeZone& timeZone) {
    return DateEngine::gregorianCalendar(timeZone).component(CalendarUnit::year, date);
}

}  // namespace

EventDraft::EventDraft(Date now, const TimeZone& timeZone)
    : solarDate_(EventDateRange::clamped(now, timeZone)),
      // The year of `now` itself: after 2100 the lunar fields keep pointing past the range.
      lunarSolarYear_(gregorianYear(now, timeZone).value_or(0)) {}

EventDraft::EventDraft(const Event& event, const TimeZone& timeZone, const TimeZone& systemTimeZone, bool pinned) {
    // The default draft built from this anchor gives the fields their values first, so those set
    // only conditionally below, such as the weekday rule and the start date, keep their defaults
    // when the day has none.
    const Date anchor = event.dateAnchor(timeZone).value_or(event.targetDate());
    *this = EventDraft(anchor, timeZone);
    name_ = event.name();
    calendarKind_ = event.calendarKind();
    // Unclamped: a stored day past the range shows as it is and fails validation.
    solarDate_ = anchor;

    const LunarComponents lunar = DateEngine::lunarComponents(solarDate_, timeZone);
    // The draft wants the Gregorian year in which the lunar year begins: 1 January 2024 lies in
    // the lunar year that began in January 2023, so 2023 replaces 2024. If either conversion
    // fails, the anchor's own year stays.
    if (const auto yearStart = DateEngine::gregorianDate(lunar.year, lunar.era, 1, 1, false, timeZone)) {
        if (const auto year = gregorianYear(*yearStart, timeZone)) lunarSolarYear_ = *year;
    }
    // Stored lunar fields win over those converted from the anchor, which only fill gaps.
    lunarMonth_ = event.lunarMonth().value_or(lunar.month);
    lunarDay_ = event.lunarDay().value_or(lunar.day);
    isLeapMonth_ = event.isLeapMonth().value_or(lunar.isLeapMonth);

    recurrence_ = event.recurrence();
    leapDayPolicy_ = event.leapDayPolicy();
    monthlyPolicy_ = event.monthlyPolicy();
    if (const auto rule = YearlyWeekdayRule::fromRawValue(event.recurrenceRaw())) weekdayRule_ = *rule;
    if (const auto term = SolarTerm::fromRecurrenceRaw(event.recurrenceRaw())) solarTerm_ = *term;

    if (const auto start = event.startDate()) startDate_ = event.calendarDate(*start, timeZone);
    reminderEnabled_ = event.reminderEnabled();
    reminderHour_ = event.reminderHour();
    reminderMinute_ = event.reminderMinute();
    reminderAdvanceDays_ = event.reminderAdvanceDays();
    note_ = event.note();
    iconFile_ = event.iconFile();
    presetIcon_ = event.presetIcon();
    displayUnit_ = event.displayUnit();
    displayStyle_ = event.displayStyle();
    pinned_ = pinned;

    sourceSnapshot_ = EventSyncPayload(event, false, systemTimeZone);
    // The fields were assigned directly, past the setters, so the stored unit is checked here,
    // once the repetition is known.
    normalizeDisplayUnit();
}

void EventDraft::setRecurrence(Recurrence recurrence) {
    recurrence_ = recurrence;
    normalizeDisplayUnit();
}

void EventDraft::setDisplayUnit(DisplayUnit unit) {
    displayUnit_ = unit;
    normalizeDisplayUnit();
}

// A replaced unit is not remembered: choosing month, then weekly, then none leaves day.
void EventDraft::normalizeDisplayUnit() {
    const std::vector<DisplayUnit> allowed = recurrence_.availableDisplayUnits();
    // Day is allowed for every repetition, so one correction settles it.
    if (std::find(allowed.begin(), allowed.end(), displayUnit_) == allowed.end()) displayUnit_ = DisplayUnit::day;
}

bool EventDraft::showsLeapDayPolicy(const TimeZone& timeZone) const {
    if (calendarKind_ != CalendarKind::solar || recurrence_ != Recurrence::yearly) return false;
    // Month and day depend on the zone, as one instant may be 29 February here and 1 March
    // elsewhere.
    const DateComponents day = DateEngine::gregorianCalendar(timeZone).components(solarDate_);
    return day.month == 2 && day.day == 29;
}

bool EventDraft::showsMonthlyPolicy(const TimeZone& timeZone) const {
    return calendarKind_ == CalendarKind::solar && recurrence_ == Recurrence::monthly &&
           MonthlyPolicy::isLastDay(solarDate_, timeZone);
}

MonthlyPolicy EventDraft::effectiveMonthlyPolicy(const TimeZone& timeZone) const {
    // The stored choice is left untouched, so month end returns when the date is again a month's
    // last day.
    return showsMonthlyPolicy(timeZone) ? monthlyPolicy_ : MonthlyPolicy(MonthlyPolicy::fixedDay);
}

std::vector<std::int64_t> EventDraft::selectableLunarDays(const TimeZone& timeZone) const {
    std::vector<std::int64_t> days;
    // A repeating day may name a day some years lack; the occurrence engine deals with that.
    if (recurrence_ != Recurrence::none) {
        for (std::int64_t day = 1; day <= 30; ++day) days.push_back(day);
        return days;
    }
    const auto year = DateEngine::lunarYear(saturated(lunarSolarYear_), timeZone);
    if (!year) return days;
    for (int day = 1; day <= 30; ++day) {
        const auto date =
            DateEngine::gregorianDate(year->year, year->era, saturated(lunarMonth_), day, isLeapMonth_, timeZone);
        // A 29-day month has no date for 30, so the list ends at 29; days past the supported range
        // drop out the same way.
        if (date && EventDateRange::contains(*date, timeZone)) days.push_back(day);
    }
    return days;
}

std::optional<Schedule> EventDraft::schedule() const {
    // The draft's own policies do not matter here: for the kinds that use them the date is the
    // chosen day itself.
    if (calendarKind_ == CalendarKind::lunar) {
        // A lunar draft that does not repeat yearly has no schedule; unboundedDate then needs its
        // lunar year, which the schedule below leaves at 0.
        if (recurrence_ != Recurrence::lunarYearly) return std::nullopt;
        return Schedule{
            .recurrence = Recurrence::lunarYearly,
            .lunar = LunarComponents(0, saturated(lunarMonth_), saturated(lunarDay_), isLeapMonth_),
        };
    }
    switch (recurrence_) {
        case Recurrence::yearlyWeekday:
            return Schedule{
                .recurrence = Recurrence::yearlyWeekday,
                .solarTarget = solarDate_,
                .weekdayRule = weekdayRule_,
            };
        case Recurrence::solarTerm:
            return Schedule{.recurrence = Recurrence::solarTerm, .solarTerm = solarTerm_};
        default:
            return std::nullopt;
    }
}

std::optional<Date> EventDraft::unboundedDate(Date now, const TimeZone& timeZone) const {
    // When the engine finds no occurrence, that empty answer is returned as it is, without falling
    // back to the chosen day.
    if (const auto repeating = schedule()) return DateEngine::nextOccurrence(*repeating, now, timeZone);
    if (calendarKind_ == CalendarKind::lunar) {
        const auto year = DateEngine::lunarYear(saturated(lunarSolarYear_), timeZone);
        if (!year) return std::nullopt;
        return DateEngine::gregorianDate(year->year, year->era, saturated(lunarMonth_), saturated(lunarDay_),
                                         isLeapMonth_, timeZone);
    }
    return DateEngine::gregorianCalendar(timeZone).startOfDay(solarDate_);
}

std::optional<Date> EventDraft::resolvedDate(Date now, const TimeZone& timeZone) const {
    const auto date = unboundedDate(now, timeZone);
    if (!date || !EventDateRange::contains(*date, timeZone)) return std::nullopt;
    return date;
}

}  // namespace kelvo
