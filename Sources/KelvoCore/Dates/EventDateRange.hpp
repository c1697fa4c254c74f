#pragma once

#include <optional>
#include <string_view>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

// The span of dates the system accepts for a day: Gregorian years 1 to 2100 of the common era in
// the zone in question. 31 December 2100 is the last day the lunar month table covers.
class EventDateRange {
public:
    EventDateRange() = delete;

    static constexpr int maximumYear = 2100;
    // The one text shown for any date outside the range.
    static constexpr std::string_view message = "日期不能晚于 2100 年 12 月 31 日（农历 2100 年腊月初一）";

    // The range in one zone as its two instants, for callers that ask about many dates at once.
    struct Span {
        Date first;  // the first instant of year 1
        Date end;    // the first instant of the year after the last
        bool contains(Date date) const { return date.isFinite() && first <= date && date < end; }
    };
    static Span span(const TimeZone& timeZone);
    static bool contains(Date date, const TimeZone& timeZone);
    // 2100-12-31 00:00 in the zone.
    static Date lastDay(const TimeZone& timeZone);
    // The date, or the last day when the date lies after it; there is no lower clamp.
    static Date clamped(Date date, const TimeZone& timeZone);
    // The start of the day that the text names as yyyy-MM-dd, exactly as it would be written back;
    // absent for any other text and for days outside the range.
    static std::optional<Date> parse(std::string_view text, const TimeZone& timeZone);
};

}  // namespace kelvo
