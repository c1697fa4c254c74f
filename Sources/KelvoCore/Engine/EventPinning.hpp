#pragma once

#include <vector>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

// Which single day keeps the pin when several claim it (legacy per-day pins, merged backups).
class EventPinning {
public:
    EventPinning() = delete;

    // The nearest day due today or later; else, when all are past, the most recently passed; else,
    // when none has a next date, the newest. Ties go to the earlier day in the list. Null for an
    // empty list; a list of one day gives that day.
    static EventReference chooseKeeper(const std::vector<EventReference>& events, Date now, const TimeZone& timeZone);
};

}  // namespace kelvo
