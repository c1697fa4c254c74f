#include "KelvoCore/Dates/EventDateRange.hpp"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {
namespace {

// yyyy-MM-dd with the year of the era, as a formatter with that pattern writes a day.
std::string formatDay(const DateComponents& components) {
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", components.year.value_or(0), components.month.value_or(0),
                  components.day.value_or(0));
    return text;
}

// The three numbers of year-month-day; no further check of their form, the round trip does that.
std::optional<DateComponents> readFields(std::string_view text) {
    const auto first = text.find('-');
    const auto second = first == std::string_view::npos ? first : text.find('-', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    DateComponents fields;
    fields.year = unicode::parseInteger<int>(text.substr(0, first));
    fields.month = unicode::parseInteger<int>(text.substr(first + 1, second - first - 1));
    fields.day = unicode::parseInteger<int>(text.substr(second + 1));
    if (!fields.year || !fields.month || !fields.day) return std::nullopt;
    return fields;
}

}  // namespace

EventDateRange::Span EventDateRange::span(const TimeZone& timeZone) {
    // Asked for many days at once: the range's two ends are found once per zone. Each thread
    // remembers the zone it asked about last, so that a list of days in one zone does not take the lock.
    static std::mutex mutex;
    static std::map<std::string, Span, std::less<>> known;
    thread_local std::optional<std::pair<std::string, Span>> last;
    if (last && last->first == timeZone.identifier()) return last->second;
    std::optional<Span> span;
    {
        std::lock_guard lock(mutex);
        if (const auto found = known.find(timeZone.identifier()); found != known.end()) span = found->second;
    }
    if (!span) {
        const Calendar& calendar = DateEngine::gregorianCalendar(timeZone);
        DateComponents start;
        start.era = 1;
        start.year = 1;
        DateComponents after;
        after.year = maximumYear + 1;
        // Both days exist in every zone: a failure here is a programming error.
        span = Span{calendar.date(start).value(), calendar.date(after).value()};
        std::lock_guard lock(mutex);
        if (known.size() < 1024) known.emplace(timeZone.identifier(), *span);
    }
    last.emplace(timeZone.identifier(), *span);
    return *span;
}

bool EventDateRange::contains(Date date, const TimeZone& timeZone) {
    return date.isFinite() && span(timeZone).contains(date);
}

Date EventDateRange::lastDay(const TimeZone& timeZone) {
    DateComponents components;
    components.year = maximumYear;
    components.month = 12;
    components.day = 31;
    // Always representable: a failure here is a programming error.
    return DateEngine::gregorianCalendar(timeZone).date(components).value();
}

Date EventDateRange::clamped(Date date, const TimeZone& timeZone) {
    const Date last = lastDay(timeZone);
    return last < date ? last : date;
}

std::optional<Date> EventDateRange::parse(std::string_view text, const TimeZone& timeZone) {
    // Read three numbers and let the calendar form the day, as a formatter would; then only text
    // that reads the same when the day is written back is accepted. That rejects missing leading
    // zeros, signs, blanks and overflowing days alike. A day whose midnight the zone skips starts
    // at its first existing instant.
    const auto fields = readFields(text);
    if (!fields) return std::nullopt;
    const Calendar& calendar = DateEngine::gregorianCalendar(timeZone);
    const auto date = calendar.date(*fields);
    if (!date) return std::nullopt;
    if (formatDay(calendar.components(*date)) != text) return std::nullopt;
    if (!contains(*date, timeZone)) return std::nullopt;
    return date;
}

}  // namespace kelvo
