#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/WidgetArchive/WidgetArchive.hpp"
#include "KelvoCore/WidgetArchive/WidgetDay.hpp"
#include "KelvoWidgets/Configuration/WidgetAppearance.hpp"

namespace kelvo::widgets {

// One dated state of a widget. The entries of one timeline share their archive.
struct DayEntry {
    Date date;
    // At most six, in the projection's order.
    std::vector<WidgetDay> days;
    std::shared_ptr<const WidgetArchive> archive;
    WidgetAppearance appearance = WidgetAppearance::app;
    // Shown in place of rows.
    std::optional<std::string> message;
};

}  // namespace kelvo::widgets
