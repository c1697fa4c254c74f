#pragma once

#include <vector>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoWidgets/Timelines/DayEntry.hpp"

namespace kelvo::widgets {

// A provider's timeline: its entries and the moment after which it asks to be built again.
struct DayTimeline {
    static constexpr double reloadInterval = 21'600;

    std::vector<DayEntry> entries;
    Date reloadAfter;
};

}  // namespace kelvo::widgets
