#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

// A compiled file of the system's zone database (TZif, versions 1 to 4): the zone's local time
// types, its transitions between them and, from version 2 on, the POSIX TZ string that goes on
// after the last transition.
struct ZoneInfoFile {
    struct LocalTimeType {
        std::int32_t utcOffset = 0;  // seconds east of UTC
        bool isDaylightSaving = false;
        std::string abbreviation;
    };
    struct Transition {
        std::int64_t at = 0;  // seconds since 1970
        std::size_t type = 0;
    };

    // The first type also holds before the first transition.
    std::vector<LocalTimeType> types;
    // In time order, each naming one of `types`.
    std::vector<Transition> transitions;
    // Empty when the last type simply stays.
    std::string footer;

    // Throws std::invalid_argument saying what is wrong with the bytes. Files that count leap
    // seconds (the "right/" zones) are refused: their times are not POSIX times.
    static ZoneInfoFile parse(std::string_view bytes);
};

}  // namespace kelvo
