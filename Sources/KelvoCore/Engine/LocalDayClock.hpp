#pragma once

#include <cstdint>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

// Local calendar days of one zone as day numbers (days since 1970-01-01) and back, by offset
// arithmetic on the zone's table of clock changes instead of a calendar. Away from any change a
// day's midnight is its number of days less the zone's offset; near one, and beyond the table,
// callers take the calendar's answer instead.
class LocalDayClock {
public:
    explicit LocalDayClock(const TimeZone& timeZone);

    const TimeZone& timeZone() const { return timeZone_; }

    // The local day on which the instant falls, as the calendar's day numbers count it.
    std::int64_t dayNumber(Date date) const;
    // True when the zone's clock does not change within three days of the day: its midnight and
    // wall times are plain arithmetic on its number.
    bool isQuietAround(std::int64_t day) const;
    // Whether a jump of hours, one that leaves out or repeats a whole day, lies within three days
    // of the span; also true where the table does not reach.
    bool mayJumpDaysBetween(std::int64_t firstDay, std::int64_t lastDay) const;
    // The first instant of a quiet day.
    Date midnight(std::int64_t day) const;
    // hour:minute on a quiet day.
    Date wallTime(std::int64_t day, int hour, int minute) const;

private:
    // The offset in seconds at an instant given in seconds.
    double offsetAt(double instant) const;

    TimeZone timeZone_;
    // The zone's table, looked up once: zones share it, so it lives as long as `timeZone_`.
    const TimeZoneOffsets* offsets_;
};

}  // namespace kelvo
