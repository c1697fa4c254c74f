#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvo {

// A zone rule in the form of the POSIX TZ variable, as zone files write it for the years after
// their last transition: "CET-1CEST,M3.5.0,M10.5.0/3". Times of day may run from -167 to 167
// hours, as version 3 of the zone files allows.
struct PosixTimeZoneRule {
    // The day of a clock change in a year.
    struct Day {
        enum class Kind {
            julian,        // "Jn": day n of 1...365, February 29 never counted
            zeroBased,     // "n": day n of 0...365, February 29 counted in leap years
            monthWeekDay,  // "Mm.w.d": weekday d (0 = Sunday) of week w (5 = the last) of month m
        };
        Kind kind = Kind::monthWeekDay;
        int number = 0;  // for julian and zeroBased
        int month = 1;
        int week = 1;
        int weekday = 0;
    };
    struct Change {
        Day day;
        // Seconds after the local midnight of that day, read with the offset in force before it.
        std::int32_t time = 2 * 3600;
    };
    struct DaylightSaving {
        std::string abbreviation;
        std::int32_t utcOffset = 0;  // seconds east of UTC
        Change start;
        Change end;
    };

    std::string standardAbbreviation;
    std::int32_t standardOffset = 0;  // seconds east of UTC
    std::optional<DaylightSaving> daylightSaving;

    // Throws std::invalid_argument saying what is wrong with the text. Daylight saving time
    // without the days it starts and ends is refused: what it means is up to each C library.
    static PosixTimeZoneRule parse(std::string_view text);
};

}  // namespace kelvo
