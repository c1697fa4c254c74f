#include "KelvoCore/Dates/CountdownEngine.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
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

// The text grows in a buffer on the stack and becomes a string once: a list of thousands of days
// builds one per day. Three 64-bit counts with their words fit many times over.
class TextBuffer {
public:
    void append(std::string_view part) {
        std::memcpy(end_, part.data(), part.size());
        end_ += part.size();
    }
    void appendNumber(std::int64_t value) { end_ = std::to_chars(end_, std::end(storage_), value).ptr; }
    // The number followed by its word, after a space unless it comes first.
    void appendCount(std::int64_t value, std::string_view word) {
        if (end_ != storage_) append(" ");
        appendNumber(value);
        append(word);
    }
    // One digit after a decimal point, the same in every locale: printf would follow the process's
    // LC_NUMERIC, which the Qt application takes from the user's environment ("1,4" in German).
    void appendWeeks(int days) {
        if (days % 7 == 0) return appendNumber(days / 7);
        end_ = std::to_chars(end_, std::end(storage_), days / 7.0, std::chars_format::fixed, 1).ptr;
    }
    std::string text() const { return std::string(storage_, static_cast<std::size_t>(end_ - storage_)); }

private:
    char storage_[128];
    char* end_ = storage_;
};

// The calendar's differences between the two local days, earlier first, so that the direction
// does not change the text. Counted on the days' dates rather than their starting instants: a day
// that begins at 01:00 (its midnight skipped) is still a whole day.
struct LocalDays {
    CivilDate earlier;
    CivilDate later;
};

void writeMonthsAndDays(TextBuffer& text, std::int64_t months, std::int64_t days) {
    text.appendCount(months, monthWord);
    if (days >= 1) text.appendCount(days, dayWord);
}

// The text, and the unit word after it when the text carries none.
std::string_view writeMonths(TextBuffer& text, const LocalDays& span) {
    const CivilDifference difference = monthsAndDays(span.earlier, span.later);
    if (difference.months == 0) {
        text.appendNumber(difference.days);
        return "天";
    }
    writeMonthsAndDays(text, difference.months, difference.days);
    return "";
}

void writeYears(TextBuffer& text, int days, const LocalDays& span) {
    const CivilDifference difference = yearsMonthsAndDays(span.earlier, span.later);
    std::int64_t years = difference.years;
    std::int64_t months = difference.months;
    const std::int64_t remainder = difference.days;
    // From 29 February the calendar counts three years to the 28th and then twelve months, as
    // adding four years overshoots; twelve months read as a year.
    years += months / 12;
    months %= 12;
    if (years != 0) {
        text.appendCount(years, yearWord);
        if (months >= 1) text.appendCount(months, monthWord);
        if (remainder >= 1) text.appendCount(remainder, dayWord);
    } else if (months != 0) {
        writeMonthsAndDays(text, months, remainder);
    } else {
        text.appendCount(days, dayWord);
    }
}

// `span` is read only for months and years.
CountdownResult result(int signedDays, DisplayUnit unit, const LocalDays& span) {
    const int days = std::abs(signedDays);
    TextBuffer text;
    std::string_view unitText;
    switch (unit) {
        case DisplayUnit::day:
            text.appendNumber(days);
            unitText = "天";
            break;
        case DisplayUnit::week:
            text.appendWeeks(days);
            unitText = "周";
            break;
        case DisplayUnit::month: unitText = writeMonths(text, span); break;
        case DisplayUnit::year: writeYears(text, days, span); break;
    }
    return CountdownResult{signedDays < 0, text.text(), std::string(unitText), signedDays};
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
