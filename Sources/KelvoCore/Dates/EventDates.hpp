#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "KelvoCore/Dates/CalendarKind.hpp"
#include "KelvoCore/Dates/LunarComponents.hpp"
#include "KelvoCore/Dates/Schedule.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

// The date fields of a day as the day itself, its sync payload and its widget record all store
// them, and what they mean: the schedule, progress and labels are read here once for all three.
// A view: the texts belong to the holder, so use it while the holder lives and leaves them alone.
//
// The day's own zone is the one `dateTimeZoneID` names, when the platform knows it; each
// operation says what stands in for it otherwise. Nothing fails: a missing result is absent.
struct EventDates {
    CalendarKind calendarKind = CalendarKind::solar;
    // For a lunar day, a Gregorian date inside the lunar year its month and day are counted in.
    Date targetDate;
    std::optional<std::int64_t> lunarMonth;
    std::optional<std::int64_t> lunarDay;
    std::optional<bool> isLeapMonth;
    // The stored repetition string, parameter included.
    std::string_view recurrenceRaw;
    // Absent means the progress span starts at the creation date.
    std::optional<Date> startDate;
    Date createdAt;
    std::optional<std::string_view> dateTimeZoneID;
    // `repetitionRule(recurrenceRaw)` where the holder keeps it; read from the string otherwise.
    const std::optional<Schedule>* repetition = nullptr;

    // What the repetition string says apart from its anchors: the kind with its rule, term and
    // policies, absent where `schedule` is. Depends on the string alone, so a holder may keep it.
    static std::optional<Schedule> repetitionRule(std::string_view recurrenceRaw);

    // Month, day and leap flag of a lunar day that has both month and day, with year 0 and no
    // era: the year comes from whoever resolves the date.
    std::optional<LunarComponents> lunarComponents() const;
    // The calendar day `date` has in the day's own zone, as the start of that day in `timeZone`;
    // `date` unchanged without a known own zone or when it is `timeZone`.
    Date calendarDate(Date date, const TimeZone& timeZone) const;
    // The solar date the repetition is anchored on: the solar term's day in the target's year,
    // the target's calendar day, or the stored lunar date in the target's lunar year.
    std::optional<Date> anchor(const TimeZone& timeZone) const;
    // The repetition read in `timeZone`, anchored on `anchor`; absent when the repetition string
    // names no date (none of the stored forms, or a bare "yearlyWeekday" or "solarTerm") or the
    // anchor does not exist.
    std::optional<Schedule> schedule(const TimeZone& timeZone) const;
    // The first occurrence of the schedule on or after the day of `now`.
    std::optional<Date> nextDate(Date now, const TimeZone& timeZone) const;

    // The way, 0 to 1, from the start of the current span to `occurrence`. The span runs from
    // the previous occurrence, or from the start day while the first occurrence is still ahead
    // and the day was started within its period.
    std::optional<double> progress(Date occurrence, Date now, const TimeZone& timeZone) const;
    // "2025-03-07"; for a lunar day "农历 二月初八 · 2025-03-07", the lunar date of `date` itself.
    std::string dateLabelOn(Date date, const TimeZone& timeZone) const;
    // "每月15日", "每年 2 月末", "每年 5 月第二个星期日" …, reading the target's day in the day's
    // own zone, else in `timeZone`.
    std::string recurrenceLabel(const TimeZone& timeZone) const;
};

}  // namespace kelvo
