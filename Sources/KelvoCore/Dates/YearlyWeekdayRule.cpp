/*
 * Parses, writes and evaluates a rule such as the second Sunday of May. Text passes through
 * fromRawValue, which hands out only valid rules, while fromJson and direct construction can leave
 * out-of-range values in the fields. For that reason date and displayName each call isValid before
 * they compute or index with those fields. date works from the weekday of the month's first day,
 * in the calendar of the given zone.
 */
#include "KelvoCore/Dates/YearlyWeekdayRule.hpp"

#include <array>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {
namespace {

constexpr std::string_view rawPrefix = "yearlyWeekday";

bool isValidOrdinal(std::int64_t ordinal) {
    return ordinal == -1 || (ordinal >= 1 && ordinal <= 5);
}

}  // namespace

bool YearlyWeekdayRule::isValid() const {
    return month >= 1 && month <= 12 && isValidOrdinal(ordinal) && weekday >= 1 && weekday <= 7;
}

std::string YearlyWeekdayRule::rawValue() const {
    return std::string(rawPrefix) + ":" + std::to_string(month) + ":" + std::to_string(ordinal) + ":" +
           std::to_string(weekday);
}

std::optional<YearlyWeekdayRule> YearlyWeekdayRule::fromRawValue(std::string_view raw) {
    // Every repetition string is tried as a rule first: the common ones fail here, unsplit.
    if (raw.size() <= rawPrefix.size() || !raw.starts_with(rawPrefix) || raw[rawPrefix.size()] != ':') return std::nullopt;
    // Split at every ":" keeping empty pieces; exactly four are allowed.
    std::array<std::string_view, 4> pieces;
    std::size_t count = 0;
    for (std::size_t start = 0;;) {
        // A fifth piece is refused before it could be written past the array, so a trailing ":"
        // after the weekday fails too.
        if (count == pieces.size()) return std::nullopt;
        const auto colon = raw.find(':', start);
        // Without another colon the count is npos, which takes the rest of the string.
        pieces[count++] = raw.substr(start, colon == std::string_view::npos ? colon : colon - start);
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    // Too few pieces end here: "yearlyWeekday:5:2" yields three.
    if (count != pieces.size() || pieces[0] != rawPrefix) return std::nullopt;
    const auto month = unicode::parseInteger<std::int64_t>(pieces[1]);
    const auto ordinal = unicode::parseInteger<std::int64_t>(pieces[2]);
    const auto weekday = unicode::parseInteger<std::int64_t>(pieces[3]);
    if (!month || !ordinal || !weekday) return std::nullopt;
    const YearlyWeekdayRule rule{*month, *ordinal, *weekday};
    if (!rule.isValid()) return std::nullopt;
    return rule;
}

json::Value YearlyWeekdayRule::toJson() const {
    return json::Value{{"month", month}, {"ordinal", ordinal}, {"weekday", weekday}};
}

YearlyWeekdayRule YearlyWeekdayRule::fromJson(const json::Value& value, const std::string& path) {
    const json::ObjectReader reader(value, path);
    return {reader.integer<std::int64_t>("month"), reader.integer<std::int64_t>("ordinal"),
            reader.integer<std::int64_t>("weekday")};
}

std::optional<Date> YearlyWeekdayRule::date(std::int64_t year, const TimeZone& timeZone) const {
    // These checks also keep the casts to int below from losing digits.
    if (!isValid() || year < 1 || year > 9999) return std::nullopt;
    const Calendar& calendar = DateEngine::gregorianCalendar(timeZone);

    DateComponents monthStart;
    monthStart.year = static_cast<int>(year);
    monthStart.month = static_cast<int>(month);
    monthStart.day = 1;
    const auto firstDay = calendar.date(monthStart);
    if (!firstDay) return std::nullopt;
    const auto days = calendar.rangeOfDaysInMonth(*firstDay);
    const auto firstWeekday = calendar.component(CalendarUnit::weekday, *firstDay);
    if (!days || !firstWeekday) return std::nullopt;

    // The first day of the month that falls on the rule's weekday, 1 to 7.
    const std::int64_t first = (weekday - *firstWeekday + 7) % 7 + 1;
    // In a 31-day month starting on Saturday (7), Sunday (1) first falls on (1 - 7 + 7) % 7 + 1 =
    // 2; the second is 2 + 7 = 9 and the last 2 + 7 * (29 / 7) = 30. In a 28-day month starting on
    // Sunday, a fifth Sunday computes to 29 and is dropped below.
    const std::int64_t target = ordinal == -1 ? first + 7 * ((days->count() - first) / 7) : first + 7 * (ordinal - 1);
    // A fifth weekday that the month does not have means no date that year, not the last one.
    if (target < days->lowerBound || target >= days->upperBound) return std::nullopt;

    DateComponents day = monthStart;
    day.day = static_cast<int>(target);
    return calendar.date(day);
}

std::string YearlyWeekdayRule::displayName() const {
    if (!isValid()) return "无效日期规则";
    static constexpr std::array<std::string_view, 5> ordinals{"第一个", "第二个", "第三个", "第四个", "第五个"};
    static constexpr std::array<std::string_view, 7> weekdays{"日", "一", "二", "三", "四", "五", "六"};
    std::string text = "每年 " + std::to_string(month) + " 月";
    // Ordinal -1 must be split off first, as it would index outside the array.
    text += ordinal == -1 ? std::string_view("最后一个") : ordinals[static_cast<std::size_t>(ordinal - 1)];
    text += "星期";
    text += weekdays[static_cast<std::size_t>(weekday - 1)];
    return text;
}

}  // namespace kelvo
