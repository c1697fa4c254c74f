#include "KelvoCore/Engine/OccurrenceRule.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "KelvoCore/Dates/EventDateRange.hpp"
#include "KelvoCore/Dates/HKOLunarCalendar.hpp"

namespace kelvo {
namespace {

using Answer = OccurrenceRule::Answer;

constexpr std::int64_t firstSupportedDay = daysFromCivil(1, 1, 1);
constexpr std::int64_t lastSupportedDay = daysFromCivil(EventDateRange::maximumYear, 12, 31);
// As far as the date engine searches: months three years ahead, lunar years four, weekday rules 400.
constexpr int monthSearchLimit = 36;
constexpr int lunarYearSearchLimit = 4;
constexpr int weekdayYearSearchLimit = 400;

bool isSupported(std::int64_t day) {
    return day >= firstSupportedDay && day <= lastSupportedDay;
}

Answer found(std::int64_t day) {
    return {Answer::Kind::day, day};
}

Answer noDay() {
    return {Answer::Kind::noDay, 0};
}

Answer unsure() {
    return {Answer::Kind::unsure, 0};
}

// 1 = Sunday, as the calendar counts weekdays; day 0 was a Thursday.
int weekdayOf(std::int64_t day) {
    return static_cast<int>(((day + 4) % 7 + 7) % 7) + 1;
}

bool isTableYear(int solarYear) {
    return solarYear >= 1901 && solarYear <= 2100;
}

// The table's day for a lunar date, as `DateEngine::gregorianDate` looks it up: no day when the
// table has the year but not the date, unsure when only the platform calendar could tell.
Answer tableDay(int solarYear, int month, bool isLeapMonth, int day) {
    const auto& indexes = HKOLunarCalendar::monthIndexes();
    const auto position = indexes.find(HKOLunarCalendar::monthKey(solarYear, month, isLeapMonth));
    if (position == indexes.end()) return isTableYear(solarYear) ? noDay() : unsure();
    const auto& months = HKOLunarCalendar::months();
    const auto index = static_cast<std::size_t>(position->second);
    const int start = months[index].start;
    if (index + 1 < months.size() && day > months[index + 1].start - start) return noDay();
    const int dayNumber = start + day - 1;
    if (dayNumber < HKOLunarCalendar::firstDay || dayNumber > HKOLunarCalendar::lastDay) return unsure();
    return found(dayNumber);
}

bool isLunarDate(const LunarComponents& lunar) {
    return lunar.month >= 1 && lunar.month <= 12 && lunar.day >= 1 && lunar.day <= 30;
}

// The solar year of the lunar year holding the day; absent outside the month table.
std::optional<int> lunarYearHolding(std::int64_t day) {
    if (day < HKOLunarCalendar::firstDay || day > HKOLunarCalendar::lastDay) return std::nullopt;
    const auto& months = HKOLunarCalendar::months();
    const auto containing =
        std::upper_bound(months.begin(), months.end(), day,
                         [](std::int64_t value, const HKOLunarCalendar::Month& month) { return value < month.start; });
    if (containing == months.begin()) return std::nullopt;
    return (containing - 1)->solarYear;
}

// The lunar date in one lunar year as its yearly repetition reads it: a leap-month day falls in
// the ordinary month in years without that leap month, and the month's last day stands in for a
// day 30 it does not have.
Answer yearlyLunarDay(const LunarComponents& lunar, int year) {
    bool isLeapMonth = false;
    if (lunar.isLeapMonth) {
        const Answer leapMonth = tableDay(year, lunar.month, true, 1);
        if (leapMonth.kind == Answer::Kind::unsure) return unsure();
        isLeapMonth = leapMonth.kind == Answer::Kind::day;
    }
    for (int day = lunar.day; day >= 1; --day) {
        const Answer date = tableDay(year, lunar.month, isLeapMonth, day);
        if (date.kind != Answer::Kind::noDay) return date;
    }
    return noDay();
}

}  // namespace

OccurrenceRule::Answer OccurrenceRule::lunarAnchor(const LunarComponents& lunar, bool asOccurrence,
                                                   std::int64_t targetDay) {
    if (!isLunarDate(lunar)) return noDay();
    const std::optional<int> year = lunarYearHolding(targetDay);
    if (!year) return unsure();
    if (asOccurrence) return yearlyLunarDay(lunar, *year);
    return tableDay(*year, lunar.month, lunar.isLeapMonth, lunar.day);
}

OccurrenceRule::OccurrenceRule(Schedule schedule, std::int64_t targetDay, const LocalDayClock& clock)
    : schedule_(std::move(schedule)), targetDay_(targetDay), target_(civilFromDays(targetDay)), clock_(&clock) {}

OccurrenceRule::Answer OccurrenceRule::next(std::int64_t baseDay) const {
    // A day that does not repeat has its one date whatever the base day; nothing to step.
    if (schedule_.recurrence == Recurrence::none) return unsure();
    if (!isSupported(baseDay)) return noDay();
    const std::int64_t start = std::max(targetDay_, baseDay);
    Answer answer;
    switch (schedule_.recurrence) {
        case Recurrence::none: break;
        case Recurrence::weekly: {
            const std::int64_t days = std::max<std::int64_t>(0, baseDay - targetDay_);
            answer = found(targetDay_ + 7 * ((days + 6) / 7));
            break;
        }
        case Recurrence::monthly: answer = monthly(start); break;
        case Recurrence::yearly: answer = yearly(start); break;
        case Recurrence::lunarYearly: answer = lunarYearly(baseDay); break;
        case Recurrence::yearlyWeekday: answer = yearlyWeekday(start); break;
        case Recurrence::solarTerm: answer = solarTerm(start); break;
    }
    // The date engine keeps no occurrence outside the supported range.
    if (answer.kind == Answer::Kind::day && !isSupported(answer.day)) return noDay();
    return answer;
}

OccurrenceRule::Answer OccurrenceRule::monthly(std::int64_t start) const {
    const CivilDate first = civilFromDays(start);
    CivilDate month{first.year, first.month, 1};
    for (int step = 0; step < monthSearchLimit; ++step, month = addingMonths(month, 1)) {
        if (month.year < 1 || month.year > EventDateRange::maximumYear) return noDay();
        const int length = daysInMonth(month.year, month.month);
        // A fixed day the month does not have skips the month.
        if (schedule_.monthlyPolicy != MonthlyPolicy::monthEnd && length < target_.day) continue;
        const int day = schedule_.monthlyPolicy == MonthlyPolicy::monthEnd ? length : target_.day;
        const std::int64_t candidate = daysFromCivil(month.year, month.month, day);
        if (candidate >= start) return found(candidate);
    }
    return noDay();
}

OccurrenceRule::Answer OccurrenceRule::yearly(std::int64_t start) const {
    const std::int64_t firstYear = civilFromDays(start).year;
    if (firstYear < 1 || firstYear > EventDateRange::maximumYear) return noDay();
    const bool isLeapDay = target_.month == 2 && target_.day == 29;
    for (std::int64_t year = firstYear; year <= EventDateRange::maximumYear; ++year) {
        int day = target_.day;
        if (isLeapDay && !isLeapYear(year)) {
            if (schedule_.leapDayPolicy == LeapDayPolicy::exactDate) continue;
            day = 28;
        }
        const std::int64_t candidate = daysFromCivil(year, target_.month, day);
        if (candidate >= start) return found(candidate);
    }
    return noDay();
}

OccurrenceRule::Answer OccurrenceRule::lunarYearly(std::int64_t baseDay) const {
    const auto& lunar = schedule_.lunar;
    if (!lunar || !isLunarDate(*lunar)) return noDay();
    const std::optional<int> baseYear = lunarYearHolding(baseDay);
    if (!baseYear) return unsure();
    for (int years = 0; years < lunarYearSearchLimit; ++years) {
        const Answer date = yearlyLunarDay(*lunar, *baseYear + years);
        if (date.kind == Answer::Kind::unsure) return unsure();
        if (date.kind == Answer::Kind::day && date.day >= baseDay) return date;
    }
    return noDay();
}

OccurrenceRule::Answer OccurrenceRule::yearlyWeekday(std::int64_t start) const {
    const auto& rule = schedule_.weekdayRule;
    if (!rule || !rule->isValid()) return noDay();
    const std::int64_t firstYear = civilFromDays(start).year;
    if (firstYear < 1 || firstYear > 9999) return noDay();
    const std::int64_t lastYear = std::min<std::int64_t>(firstYear + weekdayYearSearchLimit, EventDateRange::maximumYear);
    const int month = static_cast<int>(rule->month);
    for (std::int64_t year = firstYear; year <= lastYear; ++year) {
        const std::int64_t monthStart = daysFromCivil(year, month, 1);
        const int length = daysInMonth(year, month);
        const std::int64_t first = (rule->weekday - weekdayOf(monthStart) + 7) % 7 + 1;
        const std::int64_t day = rule->ordinal == -1 ? first + 7 * ((length - first) / 7) : first + 7 * (rule->ordinal - 1);
        // A fifth weekday the month does not have means no date that year.
        if (day < 1 || day > length) continue;
        const std::int64_t candidate = monthStart + day - 1;
        if (candidate >= start) return found(candidate);
    }
    return noDay();
}

OccurrenceRule::Answer OccurrenceRule::solarTerm(std::int64_t start) const {
    const auto& term = schedule_.solarTerm;
    if (!term) return noDay();
    const std::int64_t firstYear = civilFromDays(start).year;
    if (!SolarTerm::supportedYears.contains(firstYear)) return noDay();
    for (std::int64_t year = firstYear; year <= firstYear + 1 && year <= EventDateRange::maximumYear; ++year) {
        const auto instant = term->instant(year);
        if (!instant) continue;
        const std::int64_t day = clock_->dayNumber(*instant);
        if (day >= start) return found(day);
    }
    return noDay();
}

}  // namespace kelvo
