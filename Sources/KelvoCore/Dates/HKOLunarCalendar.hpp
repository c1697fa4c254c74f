#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "KelvoCore/Dates/LunarComponents.hpp"
#include "KelvoCore/Support/Calendar.hpp"
#include "KelvoCore/Support/CivilDate.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo::HKOLunarCalendar {

// One lunar month of the table. `start` is a day number: days since 1970-01-01 (UTC).
struct Month {
    int start = 0;
    int solarYear = 0;  // the lunar year, named by the Gregorian year its first month begins in
    int number = 0;     // 1 to 12
    bool isLeap = false;

    bool operator==(const Month&) const = default;
};

// Day number of a proleptic Gregorian date; days past the month's end roll into the next month.
constexpr int ordinal(int year, int month, int day) {
    return static_cast<int>(daysFromCivil(year, month, 1) + day - 1);
}

// The Gregorian days the table converts: 1901-01-01 to 2100-12-31.
constexpr int firstDay = ordinal(1901, 1, 1);
constexpr int lastDay = ordinal(2100, 12, 31);

const TimeZone& utc();
Calendar calendar();  // the Gregorian calendar in `utc()`

// Built on first use, then constant; safe to read from any thread.
const std::vector<Month>& months();

// Month key (solarYear × 32 + number × 2 + leap) → position in `months()`.
const std::unordered_map<int, int>& monthIndexes();
constexpr int monthKey(int solarYear, int number, bool isLeap) {
    return solarYear * 32 + number * 2 + (isLeap ? 1 : 0);
}

// The lunar date of the calendar day on which the instant falls in the zone; absent outside
// Gregorian years 1901 to 2100.
std::optional<LunarComponents> components(Date date, const TimeZone& timeZone);

// The cycle form of a table year: era = ⌊(y + 2636) ÷ 60⌋ + 1, cyclic year = (y + 2636) mod 60 + 1.
LunarComponents lunarComponents(const Month& month, int day);
constexpr int solarYear(int era, int cyclicYear) {
    return (era - 1) * 60 + cyclicYear - 2637;
}

}  // namespace kelvo::HKOLunarCalendar
