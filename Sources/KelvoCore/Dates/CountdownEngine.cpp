#include "KelvoCore/Dates/CountdownEngine.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/CivilDate.hpp"

namespace kelvo {
namespace {

constexpr const char* dayWord = " 天";
constexpr const char* monthWord = " 个月";
constexpr const char* yearWord = " 年";

// The two texts of a countdown: the number part and the unit word after it.
struct Wording {
    std::string text;
    std::string unitText;
};

// One digit after a decimal point, the same in every locale: printf would follow the process's
// LC_NUMERIC, which the Qt application takes from the user's environment ("1,4" in German).
std::string weeks(int days) {
    if (days % 7 == 0) return std::to_string(days / 7);
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, days / 7.0, std::chars_format::fixed, 1);
    return std::string(text, written.ptr);
}

// The calendar's differences between the two local days, earlier first, so that the direction
// does not change the text. Counted on the days' dates rather than their starting instants: a day
// that begins at 01:00 (its midnight skipped) is still a whole day.
struct LocalDays {
    CivilDate earlier;
    CivilDate later;
};

std::string monthsAndDaysText(std::int64_t months, std::int64_t days) {
    std::string text = std::to_string(months) + monthWord;
    if (days >= 1) text += " " + std::to_string(days) + dayWord;
    return text;
}

Wording inMonths(const LocalDays& span) {
    const CivilDifference difference = monthsAndDays(span.earlier, span.later);
    const std::int64_t months = difference.months;
    const std::int64_t remainder = difference.days;
    if (months == 0) return {std::to_string(remainder), "天"};
    return {monthsAndDaysText(months, remainder), ""};
}

Wording inYears(int days, const LocalDays& span) {
    const CivilDifference difference = yearsMonthsAndDays(span.earlier, span.later);
    std::int64_t years = difference.years;
    std::int64_t months = difference.months;
    const std::int64_t remainder = difference.days;
    // From 29 February the calendar counts three years to the 28th and then twelve months, as
    // adding four years overshoots; twelve months read as a year.
    years += months / 12;
    months %= 12;
    std::string text;
    if (years != 0) {
        text = std::to_string(years) + yearWord;
        if (months >= 1) text += " " + std::to_string(months) + monthWord;
        if (remainder >= 1) text += " " + std::to_string(remainder) + dayWord;
    } else if (months != 0) {
        text = monthsAndDaysText(months, remainder);
    } else {
        text = std::to_string(days) + dayWord;
    }
    return {text, ""};
}

// `span` is read only for months and years.
CountdownResult result(int signedDays, DisplayUnit unit, const LocalDays& span) {
    const int days = std::abs(signedDays);
    Wording wording;
    switch (unit) {
        case DisplayUnit::day: wording = {std::to_string(days), "天"}; break;
        case DisplayUnit::week: wording = {weeks(days), "周"}; break;
        case DisplayUnit::month: wording = inMonths(span); break;
        case DisplayUnit::year: wording = inYears(days, span); break;
    }
    return {signedDays < 0, std::move(wording.text), std::move(wording.unitText), signedDays};
}

LocalDays ordered(CivilDate first, CivilDate second) {
    if (second < first) std::swap(first, second);
    return {first, second};
}

}  // namespace

CountdownResult CountdownEngine::compute(Date from, Date to, DisplayUnit unit, const TimeZone& timeZone) {
    const int signedDays = DateEngine::daysBetween(from, to, timeZone);
    LocalDays span;
    if (unit == DisplayUnit::month || unit == DisplayUnit::year) {
        const Calendar& calendar = DateEngine::gregorianCalendar(timeZone);
        const auto first = calendar.civilDate(from);
        const auto second = calendar.civilDate(to);
        if (first && second) span = ordered(*first, *second);
    }
    return result(signedDays, unit, span);
}

CountdownResult CountdownEngine::compute(std::int64_t fromDay, std::int64_t toDay, DisplayUnit unit) {
    LocalDays span;
    if (unit == DisplayUnit::month || unit == DisplayUnit::year) span = ordered(civilFromDays(fromDay), civilFromDays(toDay));
    return result(static_cast<int>(toDay - fromDay), unit, span);
}

std::string CountdownEngine::sentence(Date from, Date to, DisplayUnit unit, const TimeZone& timeZone) {
    return compute(from, to, unit, timeZone).sentence();
}

}  // namespace kelvo
