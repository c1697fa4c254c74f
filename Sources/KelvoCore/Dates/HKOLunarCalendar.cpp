/*
 * Turns an instant into a Chinese lunar date by searching a table of month starts, not by
 * astronomy. The packed triples are unpacked once into months(), and monthIndexes() is built from
 * that list, so its positions refer to the same order. components() takes the civil day in the
 * caller's zone, finds its month by binary search, which needs the starts ascending, and passes it
 * to lunarComponents() for the cycle form.
 */
#include "KelvoCore/Dates/HKOLunarCalendar.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Dates/HKOLunarData.hpp"

namespace kelvo::HKOLunarCalendar {

static_assert(firstDay == -25202 && lastDay == 47846);

const TimeZone& utc() {
    static const TimeZone zone = TimeZone::utc();
    return zone;
}

Calendar calendar() {
    return DateEngine::gregorianCalendar(utc());
}

const std::vector<Month>& months() {
    static const std::vector<Month> table = [] {
        std::vector<Month> result;
        result.reserve(HKOLunarData::months.size() / 3);
        for (size_t i = 0; i < HKOLunarData::months.size(); i += 3) {
            const int firstDate = HKOLunarData::months[i];
            const int month = HKOLunarData::months[i + 2];
            // 20240210 splits into 2024, 2 and 10; a negative month number becomes its absolute
            // value with the leap flag set.
            result.push_back(Month{ordinal(firstDate / 10000, firstDate / 100 % 100, firstDate % 100),
                                   HKOLunarData::months[i + 1], std::abs(month), month < 0});
        }
        return result;
    }();
    return table;
}

const std::unordered_map<int, int>& monthIndexes() {
    static const std::unordered_map<int, int> indexes = [] {
        std::unordered_map<int, int> result;
        const std::vector<Month>& table = months();
        result.reserve(table.size());
        for (size_t i = 0; i < table.size(); ++i) {
            const Month& month = table[i];
            // A key must name one position, so a repeated month ends the process instead of hiding
            // an entry.
            if (!result.emplace(monthKey(month.solarYear, month.number, month.isLeap), static_cast<int>(i)).second) {
                std::fprintf(stderr, "lunar month table: month %d of %d appears twice\n", month.number, month.solarYear);
                std::abort();
            }
        }
        return result;
    }();
    return indexes;
}

LunarComponents lunarComponents(const Month& month, int day) {
    // For 2024 this is 4660: 4660 % 60 + 1 gives cyclic year 41 and 4660 / 60 + 1 gives era 78.
    const int cycleYears = month.solarYear + 2636;
    return LunarComponents(cycleYears % 60 + 1, month.number, day, month.isLeap, cycleYears / 60 + 1);
}

std::optional<LunarComponents> components(Date date, const TimeZone& timeZone) {
    const auto civil = DateEngine::gregorianCalendar(timeZone).civilDate(date);
    // The upper bound matters: the last month has no successor, so later days would count on into
    // it.
    if (!civil || civil->year < 1901 || civil->year > 2100) return std::nullopt;
    // The zone only decides which day it is; the day itself is counted in UTC day numbers.
    const int day = static_cast<int>(daysFromCivil(*civil));
    const std::vector<Month>& table = months();
    // Finds the first month starting after the day, so the one before it holds the day; a day
    // equal to a start becomes day 1.
    const auto next = std::upper_bound(table.begin(), table.end(), day,
                                       [](int value, const Month& month) { return value < month.start; });
    if (next == table.begin()) return std::nullopt;
    const Month& month = *(next - 1);
    return lunarComponents(month, day - month.start + 1);
}

}  // namespace kelvo::HKOLunarCalendar
