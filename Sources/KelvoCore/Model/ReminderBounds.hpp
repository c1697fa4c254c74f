#pragma once

#include <cstdint>

namespace kelvo {

// The reminder a day may carry: a time of day and up to a year ahead. The editor, backups and
// the reminder planner all hold to the same bounds.
struct ReminderBounds {
    static constexpr std::int64_t maximumHour = 23;
    static constexpr std::int64_t maximumMinute = 59;
    static constexpr std::int64_t maximumAdvanceDays = 365;

    static constexpr bool contains(std::int64_t hour, std::int64_t minute, std::int64_t advanceDays) {
        return hour >= 0 && hour <= maximumHour && minute >= 0 && minute <= maximumMinute && advanceDays >= 0 &&
               advanceDays <= maximumAdvanceDays;
    }
};

}  // namespace kelvo
