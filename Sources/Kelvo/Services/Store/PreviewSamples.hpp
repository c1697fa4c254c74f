#pragma once

#include <vector>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

// The eight sample days of the preview build, with fixed ids ending 100 to 107, dated around `now`
// in `timeZone` and anchored to it. Day 0 is the one the preview pins.
class PreviewSamples {
public:
    PreviewSamples() = delete;

    static std::vector<Event> days(Date now, const TimeZone& timeZone);
};

}  // namespace kelvo
