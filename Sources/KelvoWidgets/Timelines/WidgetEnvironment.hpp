#pragma once

#include <functional>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/WidgetArchive/WidgetArchive.hpp"

namespace kelvo::widgets {

// What the timelines take from the world: the clock (read at each use), the system zone of the
// process that shows the widgets, and the archive read (which throws on any failure).
struct WidgetEnvironment {
    std::function<Date()> now;
    TimeZone systemTimeZone;
    std::function<WidgetArchive()> readArchive;
};

}  // namespace kelvo::widgets
