/*
 * Supplies the festival rows, lunar days and fixed instants that the festival tests build on. Rows
 * come either from the shipped resource or from bare values, which are not checked here, so a test
 * can make rows with impossible dates.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "KelvoCore/Editing/Festival.hpp"
#include "KelvoCore/Editing/FestivalStore.hpp"
#include "KelvoCore/Support/CivilDate.hpp"
#include "ViewsHarness.hpp"

namespace kelvo::testing::festivals {

using testing::day;
using testing::shanghaiDate;

inline TimeZone shanghai() { return *TimeZone::named("Asia/Shanghai"); }

// Counts whole UTC days from 1970 and adds the hours: 1 January 2026 is day 20454, or 1767225600
// seconds.
inline Date utcDate(int year, int month, int day, int hour = 0) {
    return Date::fromSecondsSince1970(static_cast<double>(daysFromCivil(year, month, day) * 86400 + hour * 3600));
}

inline Festival festival(std::string name, std::string kind, std::int64_t month, std::int64_t day,
                         std::optional<YearlyWeekdayRule> rule = std::nullopt,
                         std::optional<FestivalSection> section = std::nullopt) {
    Festival made;
    // The name is copied into the id before it is moved away below; rows with the same name
    // therefore share an id.
    made.id = name;
    made.name = std::move(name);
    made.calendarKind = std::move(kind);
    made.month = month;
    made.day = day;
    made.emoji = "🎉";
    made.weekdayRule = rule;
    made.section = section;
    return made;
}

inline std::vector<Festival> shippedFestivals() {
    return FestivalStore::load(std::filesystem::path(KELVO_SOURCE_DIR) / "Resources" / "festivals.json");
}

// A lunar day on the lunar month and day, repeating lunar-yearly unless told otherwise.
inline Event lunarDay(std::string name, std::optional<std::int64_t> month, std::int64_t lunarDayOfMonth,
                      bool leap = false, Recurrence recurrence = Recurrence::lunarYearly) {
    // The date is the same whichever lunar day is made here; it is not worked out from the month
    // and day set below.
    Event made = day(std::move(name), shanghaiDate(2026, 3, 5), recurrence);
    made.setCalendarKind(CalendarKind::lunar);
    made.setLunarMonth(month);
    made.setLunarDay(lunarDayOfMonth);
    made.setIsLeapMonth(leap);
    return made;
}

}  // namespace kelvo::testing::festivals
