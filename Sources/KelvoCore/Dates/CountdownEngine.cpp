#include "KelvoCore/Dates/CountdownEngine.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/CivilDate.hpp"

namespace kelvo {
namespace {

constexpr std::string_view dayWord = " 天";
constexpr std::string_view monthWord = " 个月";
constexpr std::string_view yearWord = " 年";

// Written straight into the text, which a list of thousands of days builds once per day.
void appendNumber(std::string& text, std::int64_t value) {
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, written.ptr);
}

// The number followed by its word, after a space unless it comes first.
void appendCount(std::string& text, std::int64_t value, std::string_view word) {
    if (!text.empty()) text += ' ';
    appendNumber(text, value);
    text += word;
}

// One digit after a decimal point, the same in every locale: printf would follow the process's
// LC_NUMERIC, which the Qt application takes from the user's environment ("1,4" in German).
void writeWeeks(std::string& text, int days) {
    if (days % 7 == 0) return appendNumber(text, days / 7);
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, days / 7.0, std::chars_format::fixed, 1);
    text.append(digits, written.ptr);
}

// The calendar's differences between the two local days, earlier first, so that the direction
// does not change the text. Counted on the days' dates rather than their starting instants: a day
// that begins at 01:00 (its midnight skipped) is still a whole day.
struct LocalDays {
    CivilDate earlier;
    CivilDate later;
};

void writeMonthsAndDays(std::string& text, std::int64_t months, std::int64_t days) {
    appendCount(text, months, monthWord);
    if (days >= 1) appendCount(text, days, dayWord);
}

void writeMonths(CountdownResult& result, const LocalDays& span) {
    const CivilDifference difference = monthsAndDays(span.earlier, span.later);
    if (difference.months == 0) {
        appendNumber(result.text, difference.days);
        result.unitText = "天";
        return;
    }
    writeMonthsAndDays(result.text, difference.months, difference.days);
}

void writeYears(CountdownResult& result, int days, const LocalDays& span) {
    const CivilDifference difference = yearsMonthsAndDays(span.earlier, span.later);
    std::int64_t years = difference.years;
    std::int64_t months = difference.months;
    const std::int64_t remainder = difference.days;
    // From 29 February the calendar counts three years to the 28th and then twelve months, as
    // adding four years overshoots; twelve months read as a year.
    years += months / 12;
    months %= 12;
    std::string& text = result.text;
    if (years != 0) {
        text.reserve(40);
        appendCount(text, years, yearWord);
        if (months >= 1) appendCount(text, months, monthWord);
        if (remainder >= 1) appendCount(text, remainder, dayWord);
    } else if (months != 0) {
        writeMonthsAndDays(text, months, remainder);
    } else {
        appendCount(text, days, dayWord);
    }
}

// `span` is read only for months and years.
CountdownResult result(int signedDays, DisplayUnit unit, const LocalDays& span) {
    const int days = std::abs(signedDays);
    CountdownResult result{signedDays < 0, {}, {}, signedDays};
    switch (unit) {
        case DisplayUnit::day:
            appendNumber(result.text, days);
            result.unitText = "天";
            break;
        case DisplayUnit::week:
            writeWeeks(result.text, days);
            result.unitText = "周";
            break;
        case DisplayUnit::month: writeMonths(result, span); break;
        case DisplayUnit::year: writeYears(result, days, span); break;
    }
    return result;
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
