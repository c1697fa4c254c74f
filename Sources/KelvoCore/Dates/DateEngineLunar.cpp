/*
 * Converts between Gregorian days and lunar dates, and puts lunar months and days into words. Both
 * directions ask the month table first and turn to the platform's Chinese calendar only when the
 * table has no say. A lunar year is a number from 1 to 60 within a cycle, and the era names the
 * cycle, so a conversion back to a Gregorian day needs both. Dates from the platform are read back
 * through lunarComponents before they are accepted.
 */
#include "KelvoCore/Dates/DateEngine.hpp"

#include <array>
#include <string_view>
#include <variant>

#include "KelvoCore/Dates/HKOLunarCalendar.hpp"

namespace kelvo {
namespace {

DateComponents gregorianDay(int year, int month, int day) {
    DateComponents components;
    components.era = 1;
    components.year = year;
    components.month = month;
    components.day = day;
    return components;
}

struct NoSuchDate {};
struct NotInTable {};
using TableAnswer = std::variant<NoSuchDate, NotInTable, int>;  // int: the day number

// The month table's answer for a lunar date: a day in 1901–2100, no such date, or no say.
TableAnswer lookUpInTable(int solarYear, int month, bool isLeapMonth, int day) {
    const auto& indexes = HKOLunarCalendar::monthIndexes();
    const auto found = indexes.find(HKOLunarCalendar::monthKey(solarYear, month, isLeapMonth));
    if (found == indexes.end()) {
        // Inside the table's years a missing key is a final no; asking the platform as well could
        // bring in a month the table does not have.
        if (solarYear >= 1901 && solarYear <= 2100) return NoSuchDate{};
        return NotInTable{};
    }
    const auto& months = HKOLunarCalendar::months();
    const size_t position = static_cast<size_t>(found->second);
    const int start = months[position].start;
    // The last month has no successor to measure it by; its later days lie past 2100 anyway.
    if (position + 1 < months.size() && day > months[position + 1].start - start) return NoSuchDate{};
    // Day 1 is the start itself, so day 15 lies 14 days after it.
    const int dayNumber = start + day - 1;
    // A listed month can reach past the table's first or last day; those days are left to the
    // platform instead of being refused.
    if (dayNumber < HKOLunarCalendar::firstDay || dayNumber > HKOLunarCalendar::lastDay) return NotInTable{};
    return dayNumber;
}

std::optional<Date> dateOfDayNumber(int dayNumber, const TimeZone& timeZone) {
    return DateEngine::gregorianCalendar(timeZone).startOfExistingDay(civilFromDays(dayNumber));
}

std::optional<Date> dateFromPlatform(int chineseYear, int era, int month, int day, bool isLeapMonth,
                                     const TimeZone& timeZone) {
    DateComponents lunar;
    lunar.era = era;
    lunar.year = chineseYear;
    lunar.month = month;
    lunar.day = day;
    lunar.isLeapMonth = isLeapMonth;
    const std::optional<Date> date = DateEngine::chineseCalendar(timeZone).date(lunar);
    if (!date) return std::nullopt;
    // ICU rolls impossible dates over into real ones; only a date that reads back unchanged exists.
    const LunarComponents check = DateEngine::lunarComponents(*date, timeZone);
    // Day 30 of a 29-day month would read back as day 1 of the next month and is refused here. The
    // reading asks the table first, so a date that lands in the table's range must agree with the
    // table too.
    if (check != LunarComponents(chineseYear, month, day, isLeapMonth, era)) return std::nullopt;
    return date;
}

}  // namespace

LunarComponents DateEngine::lunarComponents(Date date, const TimeZone& timeZone) {
    if (auto fromTable = HKOLunarCalendar::components(date, timeZone)) return *fromTable;
    const DateComponents chinese = chineseCalendar(timeZone).components(date);
    // Missing fields become 0, which gregorianDate refuses, while a missing era stays missing.
    return LunarComponents(chinese.year.value_or(0), chinese.month.value_or(0), chinese.day.value_or(0),
                           chinese.isLeapMonth.value_or(false), chinese.era);
}

std::optional<Date> DateEngine::gregorianDate(int chineseYear, std::optional<int> era, int month, int day,
                                              bool isLeapMonth, const TimeZone& timeZone) {
    if (chineseYear < 1 || chineseYear > 60 || month < 1 || month > 12 || day < 1 || day > 30) return std::nullopt;
    // Without an era the year could belong to any cycle, so there is no single day to return.
    if (!era) return std::nullopt;
    const TableAnswer answer =
        lookUpInTable(HKOLunarCalendar::solarYear(*era, chineseYear), month, isLeapMonth, day);
    if (std::holds_alternative<NoSuchDate>(answer)) return std::nullopt;
    if (const int* dayNumber = std::get_if<int>(&answer)) return dateOfDayNumber(*dayNumber, timeZone);
    return dateFromPlatform(chineseYear, *era, month, day, isLeapMonth, timeZone);
}

std::optional<Date> DateEngine::gregorianDateClamped(int chineseYear, std::optional<int> era, int month, int day,
                                                     bool isLeapMonth, const TimeZone& timeZone) {
    if (day < 1 || day > 30) return std::nullopt;
    // Day 30 in a 29-day month fails once and day 29 is returned. If the month itself does not
    // exist, no candidate succeeds and the result is absent; a missing leap month is not replaced
    // by the ordinary one.
    for (int candidate = day; candidate >= 1; --candidate) {
        if (auto date = gregorianDate(chineseYear, era, month, candidate, isLeapMonth, timeZone)) return date;
    }
    return std::nullopt;
}

std::optional<LunarComponents> DateEngine::lunarYear(int solarYear, const TimeZone& timeZone) {
    if (solarYear < 1 || solarYear > 9999) return std::nullopt;
    // Lunar new year falls in January or February, so 1 July is well inside the lunar year that
    // began in this Gregorian year.
    const std::optional<Date> julyFirst = gregorianCalendar(timeZone).date(gregorianDay(solarYear, 7, 1));
    if (!julyFirst) return std::nullopt;
    return lunarComponents(*julyFirst, timeZone);
}

std::optional<Date> DateEngine::lunarYearStart(Date containing, const TimeZone& timeZone) {
    const LunarComponents components = lunarComponents(containing, timeZone);
    return gregorianDate(components.year, components.era, 1, 1, false, timeZone);
}

std::optional<LunarComponents> DateEngine::shiftedLunarYear(const std::optional<LunarComponents>& components,
                                                            int years) {
    if (!components || !components->era) return std::nullopt;
    // Years are counted from 0 at era 1, year 1, in a wide type so the product cannot overflow.
    // Era 78, year 60 shifted by 1 gives 77 * 60 + 60 - 1 + 1 = 4680, which reads back as era 79,
    // year 1.
    const long long cycleYears = (static_cast<long long>(*components->era) - 1) * 60 + components->year - 1 + years;
    // Nothing precedes era 1, year 1, and a negative remainder would give a year below 1.
    if (cycleYears < 0) return std::nullopt;
    return LunarComponents(static_cast<int>(cycleYears % 60 + 1), 1, 1, false, static_cast<int>(cycleYears / 60 + 1));
}

namespace {

constexpr std::array<std::string_view, 12> monthNames = {
    "正月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "冬月", "腊月",
};

constexpr std::array<std::string_view, 30> dayNames = {
    "初一", "初二", "初三", "初四", "初五", "初六", "初七", "初八", "初九", "初十",
    "十一", "十二", "十三", "十四", "十五", "十六", "十七", "十八", "十九", "二十",
    "廿一", "廿二", "廿三", "廿四", "廿五", "廿六", "廿七", "廿八", "廿九", "三十",
};

}  // namespace

std::string DateEngine::lunarMonthName(int month, bool isLeap) {
    if (month < 1 || month > 12) return "未知月";
    // The leap mark goes in front of the ordinary name: leap month 4 is "闰四月".
    std::string name = isLeap ? "闰" : "";
    name += monthNames[static_cast<size_t>(month - 1)];
    return name;
}

std::string DateEngine::lunarDayName(int day) {
    if (day < 1 || day > 30) return "未知日";
    return std::string(dayNames[static_cast<size_t>(day - 1)]);
}

std::string DateEngine::lunarDescription(const LunarComponents& components) {
    return lunarMonthName(components.month, components.isLeapMonth) + lunarDayName(components.day);
}

}  // namespace kelvo
