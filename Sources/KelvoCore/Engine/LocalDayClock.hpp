#pragma once

#include <cstdint>
#include <vector>

#include <unicode/uversion.h>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

U_NAMESPACE_BEGIN
class BasicTimeZone;
U_NAMESPACE_END

namespace kelvo {

// Local calendar days of one zone as day numbers (days since 1970-01-01) and back, by offset
// arithmetic instead of a calendar. It knows the zone's clock changes from `from` on, learnt
// lazily as later instants are asked about, so a walk forward through the years costs one
// lookup per change. Away from any change a day's midnight is its number of days less the
// zone's offset; near one, callers take the calendar's answer instead. One thread at a time.
class LocalDayClock {
public:
    LocalDayClock(const TimeZone& timeZone, Date from);

    const TimeZone& timeZone() const { return timeZone_; }

    // The local day on which the instant falls, as the calendar's day numbers count it.
    std::int64_t dayNumber(Date date);
    // True when the zone's clock does not change within three days of the day: its midnight and
    // wall times are plain arithmetic on its number.
    bool isQuietAround(std::int64_t day);
    // Whether a jump of hours, one that leaves out or repeats a whole day, lies within three days
    // of the span; also true for a span reaching before `from`, where nothing is known.
    bool mayJumpDaysBetween(std::int64_t firstDay, std::int64_t lastDay);
    // The first instant of a quiet day.
    Date midnight(std::int64_t day);
    // hour:minute on a quiet day.
    Date wallTime(std::int64_t day, int hour, int minute);

private:
    struct Transition {
        double instant;  // seconds since 1970
        int offsetAfter;
    };

    // Learns the changes up to `instant`.
    void learnUntil(double instant);
    // The offset in effect at an instant at or after `from` that the table covers.
    int knownOffset(double instant) const;
    // Whether a change lies in [first, last]; true where nothing is known.
    bool changesWithin(double first, double last);

    TimeZone timeZone_;
    const icu::BasicTimeZone* zone_;
    double from_;
    int offsetAtFrom_;
    double learntUntil_;
    std::vector<Transition> transitions_;
    // Jumps of several hours: around them whole days go missing or repeat.
    std::vector<double> largeJumps_;
};

}  // namespace kelvo
