#pragma once

#include <string>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Date.hpp"

namespace kelvo {

// One date on which a day falls, as its next date gives it.
struct EventOccurrence {
    EventReference event;
    Date date;

    // The day's id, a colon and the date in seconds since 1970 as the shortest decimal that reads
    // back to the same number, ".0" after whole seconds: "…0001:1704067200.0".
    std::string id() const;
};

}  // namespace kelvo
