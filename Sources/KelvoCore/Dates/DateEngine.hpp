#pragma once

#include <optional>
#include <string>

#include "KelvoCore/Dates/LunarComponents.hpp"
#include "KelvoCore/Dates/Schedule.hpp"
#include "KelvoCore/Support/Calendar.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

// Calendar arithmetic shared by the whole program. Every operation takes its zone explicitly.
class DateEngine {
public:
    DateEngine() = delete;

    // Cached per zone and per thread: the calendar belongs to the calling thread and stays valid
    // while it runs, so callers keep a reference instead of a copy. Copy it to hand it elsewhere.
    static const Calendar& gregorianCalendar(const TimeZone& timeZone);
    static const Calendar& chineseCalendar(const TimeZone& timeZone);

    // The lunar date of the calendar day on which the instant falls in the zone: from the
    // month table for 1901–2100, from the platform's Chinese calendar outside it.
    static LunarComponents lunarComponents(Date date, const TimeZone& timeZone);

    // The start of the Gregorian day with this lunar date; absent when the date does not exist or
    // no era names its cycle (for the current cycle, pass the Chinese calendar's era at `now`).
    static std::optional<Date> gregorianDate(int chineseYear, std::optional<int> era, int month, int day,
                                             bool isLeapMonth, const TimeZone& timeZone);
    // The same with the day moved down to the last day the lunar month has.
    static std::optional<Date> gregorianDateClamped(int chineseYear, std::optional<int> era, int month, int day,
                                                    bool isLeapMonth, const TimeZone& timeZone);

    // The lunar date of 1 July of a Gregorian year: its year and era name the lunar year that
    // stands for that Gregorian year.
    static std::optional<LunarComponents> lunarYear(int solarYear, const TimeZone& timeZone);
    // The first day of the lunar year that contains the date.
    static std::optional<Date> lunarYearStart(Date containing, const TimeZone& timeZone);
    // Month 1, day 1 of the lunar year `years` away (callers read only year and era).
    static std::optional<LunarComponents> shiftedLunarYear(const std::optional<LunarComponents>& components,
                                                           int years);

    // The first of the date's month at midnight; the date itself when the calendar cannot form it.
    static Date monthStart(Date date, const Calendar& calendar);
    // The same calendar day in another zone (at midnight there); unchanged for the same zone.
    static Date preservingDay(Date date, const TimeZone& from, const TimeZone& to);
    // Whole calendar days from the first date's day to the second's in the zone.
    static int daysBetween(Date from, Date to, const TimeZone& timeZone);

    // The first occurrence on or after the calendar day of `after`, as the start of its day in the
    // zone; absent when there is none in the supported range. Remembered in the process-wide
    // occurrence cache.
    static std::optional<Date> nextOccurrence(const Schedule& schedule, Date after, const TimeZone& timeZone);
    // The occurrence one repetition period before the occurrence `before`; absent for a day that
    // does not repeat, for a schedule without a solar target and outside the supported range.
    // Cached like the next occurrence.
    static std::optional<Date> previousOccurrence(const Schedule& schedule, Date before, const TimeZone& timeZone);

    static std::string lunarMonthName(int month, bool isLeap);
    static std::string lunarDayName(int day);
    static std::string lunarDescription(const LunarComponents& components);
};

}  // namespace kelvo
