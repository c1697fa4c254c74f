/*
 * Finds a schedule's first occurrence on or after a day, and the occurrence one period before a
 * given one. Both public methods check their dates against the supported range, build a key from
 * the inputs, and let `cached` answer from the shared cache or run the computation. The
 * computation picks one search per recurrence kind: forward searches try successive months or
 * years until a date is not before the start, backward ones begin a whole period earlier. The two
 * directions share the cache and are told apart by the key's first character.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Dates/OccurrenceCache.hpp"
#include "KelvoCore/Dates/EventDateRange.hpp"
#include "KelvoCore/Support/GregorianYear.hpp"

namespace kelvo {
namespace {

// Months are searched at most three years ahead or back; a fixed day of 29 to 31 finds a month
// long enough well within that.
constexpr int monthSearchLimit = 36;
// Lunar years searched from the base day's: a leap month of a given number comes back rarely,
// but the ordinary month stands in for it, so the first candidate is at most a year away.
constexpr int lunarYearSearchLimit = 4;
// Gregorian weekdays repeat exactly after 400 years (146097 days, or 20871 weeks), so a span this
// long meets every arrangement of a year.
constexpr int weekdayYearSearchLimit = 400;

std::int64_t wholeSeconds(Date date) {
    return date.wholeSecondsSince1970().value_or(0);
}

// The ten fields in a fixed buffer: every input the computation reads, so an edited day or a new
// base day simply makes new keys and nothing ever needs invalidating. Numbers are written as
// their bytes and texts after their length, so that no two inputs make the same key.
class CacheKey {
public:
    CacheKey(char direction, const Schedule& schedule, std::int64_t target, std::int64_t day,
             const TimeZone& timeZone) {
        // The direction comes first because next and previous keys live in the same cache and can
        // otherwise hold equal fields.
        add(direction);
        add(schedule.recurrence.rawValue());
        add(target);
        // Each optional part is preceded by a flag for its presence, so a key that lacks the lunar
        // fields cannot be mistaken for one that has them. A new schedule field that the searches
        // read must be added here, or schedules differing only in it would share a result.
        add(schedule.lunar.has_value());
        if (const auto& lunar = schedule.lunar) {
            add(lunar->month);
            add(lunar->day);
            add(lunar->isLeapMonth);
        }
        add(schedule.weekdayRule.has_value());
        if (const auto& rule = schedule.weekdayRule) {
            add(rule->month);
            add(rule->ordinal);
            add(rule->weekday);
        }
        add(day);
        add(schedule.solarTerm.has_value());
        if (schedule.solarTerm) add(schedule.solarTerm->rawValue());
        add(schedule.leapDayPolicy.rawValue());
        add(schedule.monthlyPolicy.rawValue());
        add(std::string_view(timeZone.identifier()));
    }

    // Absent when the inputs do not fit: such a key is not remembered.
    std::optional<std::string_view> text() const {
        if (!fits_) return std::nullopt;
        // The view points into this object's own buffer, so the key has to outlive its use; both
        // callers keep it in a local variable until `cached` returns.
        return std::string_view(bytes_.data(), size_);
    }

private:
    template <typename Value>
    void add(const Value& value) {
        // Only plain numbers are copied as bytes: padding inside a struct could differ between
        // equal values and make their keys differ.
        static_assert(std::is_arithmetic_v<Value>);
        append(&value, sizeof value);
    }
    void add(std::string_view text) {
        add(text.size());
        append(text.data(), text.size());
    }
    void append(const void* data, std::size_t size) {
        // size_ never exceeds the buffer, so this subtraction cannot wrap. After one misfit all
        // later fields are refused as well, which keeps a short field from landing after a gap.
        if (!fits_ || size > bytes_.size() - size_) {
            fits_ = false;
            return;
        }
        std::memcpy(bytes_.data() + size_, data, size);
        size_ += size;
    }

    // Left uninitialised on purpose of use: only the first size_ bytes are ever read.
    std::array<char, OccurrenceCache::maximumKeySize> bytes_;
    std::size_t size_ = 0;
    bool fits_ = true;
};

// The cached result under the key, else the computed one, kept only inside the supported range.
template <typename Compute>
std::optional<Date> cached(const CacheKey& key, const TimeZone& timeZone, Compute compute) {
    OccurrenceCache& cache = OccurrenceCache::shared();
    const auto text = key.text();
    if (text) {
        if (auto known = cache.lookup(*text)) return *known;
    }
    std::optional<Date> result = compute();
    // The range check comes before the insert, so a remembered answer and a fresh one follow the
    // same rule.
    if (result && !EventDateRange::contains(*result, timeZone)) result.reset();
    // An absent result is handed to the cache too, since a search that finds nothing can be the
    // longest one.
    if (text) cache.insert(*text, result);
    return result;
}

// No era is set; the callers pass only years from 1 on.
std::optional<Date> formDay(const Calendar& calendar, int year, int month, int day) {
    DateComponents components;
    components.year = year;
    components.month = month;
    components.day = day;
    return calendar.date(components);
}

struct YearMonth {
    int year;
    int month;
};

// Year and month of a month's first day, when it lies in the supported years of the common era.
std::optional<YearMonth> supportedMonth(const Calendar& calendar, Date monthStart) {
    if (!monthStart.isFinite()) return std::nullopt;
    const DateComponents components = calendar.components(monthStart);
    // Years before the common era also count up from 1, so the year alone would let 1 BC pass as
    // year 1.
    if (components.era != 1 || !components.year || !components.month) return std::nullopt;
    if (*components.year < 1 || *components.year > EventDateRange::maximumYear) return std::nullopt;
    return YearMonth{*components.year, *components.month};
}

// A leap-month day falls in the leap month only in lunar years that have one of its number, and
// in the ordinary month of that number in the others.
bool usesLeapMonth(const LunarComponents& lunar, const LunarComponents& year, const TimeZone& timeZone) {
    // Day 1 is asked for because every month has one, so the answer depends only on whether the
    // leap month exists in that year.
    return lunar.isLeapMonth &&
           DateEngine::gregorianDate(year.year, year.era, lunar.month, 1, true, timeZone).has_value();
}

std::optional<Date> lunarDayInYear(const LunarComponents& lunar, const LunarComponents& year,
                                   const TimeZone& timeZone) {
    // The clamp keeps the event in its month: day 30 falls on day 29 when that year's month is
    // short. Of `year`, only the year number and era are read.
    return DateEngine::gregorianDateClamped(year.year, year.era, lunar.month, lunar.day,
                                            usesLeapMonth(lunar, year, timeZone), timeZone);
}

bool isValidLunarDay(const std::optional<LunarComponents>& lunar) {
    return lunar && lunar->month >= 1 && lunar->month <= 12 && lunar->day >= 1 && lunar->day <= 30;
}

// The same time into the day `weeks` × 7 calendar days away. Elapsed weeks would slip a weekday
// past a day the zone left out, and keep 01:00 after a day whose midnight it skipped.
std::optional<Date> weeksLater(const Calendar& calendar, Date date, int weeks) {
    const auto day = calendar.civilDate(date);
    if (!day) return std::nullopt;
    // Widened before the multiplication, so a large week count cannot overflow int.
    const auto start = calendar.startOfDay(addingDays(*day, 7 * static_cast<std::int64_t>(weeks)));
    if (!start) return std::nullopt;
    // The next-occurrence search passes a day start, so nothing is added there; the previous one
    // passes `before` as it came, and its time of day carries over.
    return start->addingTimeInterval(date.timeIntervalSince(calendar.startOfDay(date)));
}

// --- Next occurrence on or after the base day ---------------------------------------------------

std::optional<Date> nextMonthly(const Calendar& calendar, Date target, Date start, MonthlyPolicy policy) {
    const auto dayOfMonth = calendar.component(CalendarUnit::day, target);
    if (!dayOfMonth) return std::nullopt;
    // The search begins with the month of `start` itself. For a target on the 31st and a start of
    // 1 February 2025, a fixed day skips February and gives 31 March, while the month-end policy
    // gives 28 February.
    std::optional<Date> month = DateEngine::monthStart(start, calendar);
    for (int step = 0; step < monthSearchLimit && month; ++step) {
        const auto fields = supportedMonth(calendar, *month);
        if (!fields) return std::nullopt;
        const auto days = calendar.rangeOfDaysInMonth(*month);
        const int length = days ? days->count() : 30;
        // A fixed day the month does not have skips the month: the 31st repeats only in long months.
        if (policy == MonthlyPolicy::monthEnd || length >= *dayOfMonth) {
            const int day = policy == MonthlyPolicy::monthEnd ? length : *dayOfMonth;
            const auto date = formDay(calendar, fields->year, fields->month, day);
            // The first month's day may already be behind: the 15th seen from 20 March fails here,
            // and the next pass returns 15 April.
            if (date && *date >= start) return date;
        }
        // The step is taken from the first of the month, a day every month has, so no month is
        // skipped or shortened on the way.
        month = calendar.adding(CalendarUnit::month, 1, *month);
    }
    return std::nullopt;
}

// Only the month and day of `target` are repeated, from the year of the later of target and base
// day. For 29 February 2024 asked on 1 March 2025, the exact-date policy gives 29 February 2028.
// Otherwise 28 February 2025 is tried, found to be past, and 28 February 2026 is returned.
std::optional<Date> nextYearly(const Calendar& calendar, Date target, Date baseDay, Date start, LeapDayPolicy policy) {
    const DateComponents targetDay = calendar.components(target);
    const auto firstYear = calendar.component(CalendarUnit::year, std::max(target, baseDay));
    if (!targetDay.month || !targetDay.day || !firstYear) return std::nullopt;
    if (*firstYear < 1 || *firstYear > EventDateRange::maximumYear) return std::nullopt;
    const bool isLeapDay = *targetDay.month == 2 && *targetDay.day == 29;
    for (int year = *firstYear; year <= EventDateRange::maximumYear; ++year) {
        int day = *targetDay.day;
        if (isLeapDay && !isLeapYear(year)) {
            // A common year is left out altogether, so the wait can be four years, or eight across
            // a century year such as 2100.
            if (policy == LeapDayPolicy::exactDate) continue;
            day = 28;
        }
        const auto date = formDay(calendar, year, *targetDay.month, day);
        if (date && *date >= start) return date;
    }
    return std::nullopt;
}

std::optional<Date> nextLunarYearly(const Calendar& calendar, const std::optional<LunarComponents>& lunar,
                                    Date baseDay, const TimeZone& timeZone) {
    if (!isValidLunarDay(lunar)) return std::nullopt;
    // The search counts lunar years from the base day's own: a day in early January still belongs
    // to the lunar year that began the year before.
    const LunarComponents base = DateEngine::lunarComponents(baseDay, timeZone);
    if (!base.era) return std::nullopt;
    for (int years = 0; years < lunarYearSearchLimit; ++years) {
        const auto year = DateEngine::shiftedLunarYear(base, years);
        if (!year) continue;
        const auto date = lunarDayInYear(*lunar, *year, timeZone);
        // In the base day's lunar year the date may already have passed, in which case the
        // following year supplies it.
        if (date && *date >= baseDay) return calendar.startOfDay(*date);
    }
    return std::nullopt;
}

std::optional<Date> nextYearlyWeekday(const Calendar& calendar, const std::optional<YearlyWeekdayRule>& rule,
                                      Date start, const TimeZone& timeZone) {
    if (!rule || !rule->isValid()) return std::nullopt;
    const auto firstYear = calendar.component(CalendarUnit::year, start);
    // The bounds are tested before the search limit is added, so that the sum below stays small.
    if (!firstYear || *firstYear < 1 || *firstYear > 9999) return std::nullopt;
    const int lastYear = std::min(*firstYear + weekdayYearSearchLimit, EventDateRange::maximumYear);
    for (int year = *firstYear; year <= lastYear; ++year) {
        const auto date = rule->date(year, timeZone);
        // A year for which the rule gives no date is passed over, as is a date before the start.
        if (date && *date >= start) return date;
    }
    return std::nullopt;
}

std::optional<Date> nextSolarTerm(const Calendar& calendar, std::optional<SolarTerm> term, Date start,
                                  const TimeZone& timeZone) {
    if (!term) return std::nullopt;
    const auto firstYear = calendar.component(CalendarUnit::year, start);
    if (!firstYear || !SolarTerm::supportedYears.contains(*firstYear)) return std::nullopt;
    // A solar term comes once in a Gregorian year, so when this year's has passed, next year's is
    // the answer and two tries are enough.
    for (int year = *firstYear; year <= *firstYear + 1 && year <= EventDateRange::maximumYear; ++year) {
        const auto date = term->date(year, timeZone);
        if (date && *date >= start) return date;
    }
    return std::nullopt;
}

std::optional<Date> computeNextOccurrence(const Schedule& schedule, Date baseDay, const Calendar& calendar,
                                          const TimeZone& timeZone) {
    const std::optional<Date> target =
        schedule.solarTarget ? std::optional(calendar.startOfDay(*schedule.solarTarget)) : std::nullopt;
    // A repeating day does not occur before its target, so searches given `start` begin at the
    // later of the two days; without a target they begin at the base day.
    const Date start = target ? std::max(*target, baseDay) : baseDay;
    switch (schedule.recurrence) {
        case Recurrence::none:
            return target;
        case Recurrence::weekly: {
            if (!target) return std::nullopt;
            const int days = std::max(0, DateEngine::daysBetween(*target, baseDay, timeZone));
            // Rounds up to whole weeks: 10 days after the target gives 16 / 7 = 2 weeks, hence day
            // 14, and exactly 14 days gives 20 / 7 = 2, the base day itself. A target still ahead
            // counts as 0 days and is returned unchanged.
            return weeksLater(calendar, *target, (days + 6) / 7);
        }
        case Recurrence::monthly:
            if (!target) return std::nullopt;
            return nextMonthly(calendar, *schedule.solarTarget, start, schedule.monthlyPolicy);
        case Recurrence::yearly:
            if (!target) return std::nullopt;
            return nextYearly(calendar, *schedule.solarTarget, baseDay, start, schedule.leapDayPolicy);
        // This kind and the two after it take their day from their own rule, so they can be
        // answered without a solar target.
        case Recurrence::lunarYearly:
            return nextLunarYearly(calendar, schedule.lunar, baseDay, timeZone);
        case Recurrence::yearlyWeekday:
            return nextYearlyWeekday(calendar, schedule.weekdayRule, start, timeZone);
        case Recurrence::solarTerm:
            return nextSolarTerm(calendar, schedule.solarTerm, start, timeZone);
    }
    return std::nullopt;
}

// --- The occurrence one period before an occurrence ---------------------------------------------

std::optional<Date> previousMonthly(const Calendar& calendar, Date target, Date occurrence, MonthlyPolicy policy) {
    const auto dayOfMonth = calendar.component(CalendarUnit::day, target);
    if (!dayOfMonth) return std::nullopt;
    // Starting in the month before the occurrence means the occurrence itself can never be
    // returned. With day 31 and an occurrence on 31 May, April is too short and 31 March is the
    // answer.
    std::optional<Date> month = calendar.adding(CalendarUnit::month, -1, DateEngine::monthStart(occurrence, calendar));
    for (int step = 0; step < monthSearchLimit && month; ++step) {
        const auto fields = supportedMonth(calendar, *month);
        const auto days = calendar.rangeOfDaysInMonth(*month);
        if (!fields || !days) return std::nullopt;
        // Every month has an end, so this policy is settled by the first month tried: 30 April for
        // an occurrence on 31 May.
        if (policy == MonthlyPolicy::monthEnd) return formDay(calendar, fields->year, fields->month, days->count());
        if (days->count() >= *dayOfMonth) return formDay(calendar, fields->year, fields->month, *dayOfMonth);
        month = calendar.adding(CalendarUnit::month, -1, *month);
    }
    return std::nullopt;
}

std::optional<Date> previousYearly(const Calendar& calendar, Date target, Date occurrence, LeapDayPolicy policy) {
    const DateComponents targetDay = calendar.components(target);
    const auto occurrenceYear = calendar.component(CalendarUnit::year, occurrence);
    if (!targetDay.month || !targetDay.day || !occurrenceYear) return std::nullopt;
    // For a 29 February target and an occurrence on 29 February 2028, the exact-date policy walks
    // 2027, 2026, 2025 and stops at 2024; otherwise the result is 28 February 2027.
    int year = *occurrenceYear - 1;
    int day = *targetDay.day;
    if (*targetDay.month == 2 && day == 29) {
        if (policy == LeapDayPolicy::exactDate) {
            while (year >= 1 && !isLeapYear(year)) --year;
        } else if (!isLeapYear(year)) {
            day = 28;
        }
    }
    // Catches both an occurrence in year 1 and a leap-year walk that ran below it.
    if (year < 1) return std::nullopt;
    return formDay(calendar, year, *targetDay.month, day);
}

std::optional<Date> previousLunarYearly(const std::optional<LunarComponents>& lunar, Date occurrence,
                                        const TimeZone& timeZone) {
    if (!lunar) return std::nullopt;
    // The year is shifted first and the month chosen afterwards, so an occurrence in a leap month
    // can be preceded by one in the ordinary month: leap month 4 of 2020 leads back to plain month
    // 4 of 2019.
    const auto year = DateEngine::shiftedLunarYear(DateEngine::lunarComponents(occurrence, timeZone), -1);
    if (!year) return std::nullopt;
    return lunarDayInYear(*lunar, *year, timeZone);
}

std::optional<Date> previousYearlyWeekday(const Calendar& calendar, const std::optional<YearlyWeekdayRule>& rule,
                                          Date occurrence, const TimeZone& timeZone) {
    if (!rule || !rule->isValid()) return std::nullopt;
    const auto occurrenceYear = calendar.component(CalendarUnit::year, occurrence);
    // Year 1 is refused because the search needs a year before it.
    if (!occurrenceYear || *occurrenceYear < 2 || *occurrenceYear > 9999) return std::nullopt;
    const int lastYear = std::max(*occurrenceYear - weekdayYearSearchLimit, 1);
    for (int year = *occurrenceYear - 1; year >= lastYear; --year) {
        // Each candidate lies in an earlier year than the occurrence, so the first date found is
        // the nearest and needs no comparison.
        if (auto date = rule->date(year, timeZone)) return date;
    }
    return std::nullopt;
}

std::optional<Date> previousSolarTerm(const Calendar& calendar, std::optional<SolarTerm> term, Date occurrence,
                                      const TimeZone& timeZone) {
    const auto occurrenceYear = calendar.component(CalendarUnit::year, occurrence);
    if (!term || !occurrenceYear) return std::nullopt;
    // One term a year means the previous one is simply last year's, with no search.
    return term->date(*occurrenceYear - 1, timeZone);
}

std::optional<Date> computePreviousOccurrence(const Schedule& schedule, Date target, Date before,
                                              const Calendar& calendar, const TimeZone& timeZone) {
    switch (schedule.recurrence) {
        case Recurrence::none:
            return std::nullopt;
        case Recurrence::weekly:
            // Steps back from `before` rather than from the target, so the result keeps the
            // weekday of the occurrence it was given.
            return weeksLater(calendar, before, -1);
        case Recurrence::monthly:
            return previousMonthly(calendar, target, before, schedule.monthlyPolicy);
        case Recurrence::yearly:
            return previousYearly(calendar, target, before, schedule.leapDayPolicy);
        case Recurrence::lunarYearly:
            return previousLunarYearly(schedule.lunar, before, timeZone);
        case Recurrence::yearlyWeekday:
            return previousYearlyWeekday(calendar, schedule.weekdayRule, before, timeZone);
        case Recurrence::solarTerm:
            return previousSolarTerm(calendar, schedule.solarTerm, before, timeZone);
    }
    return std::nullopt;
}

}  // namespace

std::optional<Date> DateEngine::nextOccurrence(const Schedule& schedule, Date after, const TimeZone& timeZone) {
    if (!after.isFinite()) return std::nullopt;
    const std::optional<Date>& solarTarget = schedule.solarTarget;
    // A target outside the range refuses every kind, including those that take their day from a
    // rule.
    if (solarTarget && !EventDateRange::contains(*solarTarget, timeZone)) return std::nullopt;
    const Calendar& calendar = gregorianCalendar(timeZone);
    // Reduced to the start of the day so that all instants of one day share a key and get the same
    // answer.
    const Date baseDay = calendar.startOfDay(after);
    // A day that does not repeat keeps its date whatever day it is asked on.
    if (schedule.recurrence != Recurrence::none && !EventDateRange::contains(baseDay, timeZone)) return std::nullopt;
    const CacheKey key('N', schedule, solarTarget ? wholeSeconds(*solarTarget) : 0, wholeSeconds(baseDay), timeZone);
    // The lambda borrows locals and this thread's calendar by reference; that holds because
    // `cached` runs it, if at all, before returning.
    return cached(key, timeZone,
                  [&] { return computeNextOccurrence(schedule, baseDay, calendar, timeZone); });
}

std::optional<Date> DateEngine::previousOccurrence(const Schedule& schedule, Date before, const TimeZone& timeZone) {
    // Monthly and yearly periods count back from the target's day, and every kind needs the
    // target inside the range.
    if (!schedule.solarTarget) return std::nullopt;
    const Date solarTarget = *schedule.solarTarget;
    if (!EventDateRange::contains(before, timeZone) || !EventDateRange::contains(solarTarget, timeZone)) {
        return std::nullopt;
    }
    // `before` is keyed as it came and not as its day start, because the weekly result carries its
    // time of day.
    const CacheKey key('P', schedule, wholeSeconds(solarTarget), wholeSeconds(before), timeZone);
    return cached(key, timeZone, [&] {
        // The calendar is looked up inside the lambda, so a remembered answer does not need it
        // here.
        return computePreviousOccurrence(schedule, solarTarget, before, gregorianCalendar(timeZone), timeZone);
    });
}

}  // namespace kelvo
