#pragma once

#include <optional>
#include <string>

#include "KelvoCore/Dates/CountdownResult.hpp"
#include "KelvoCore/Model/DisplayStyle.hpp"
#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

// One row a widget card draws: everything it shows of a day at one moment of a timeline.
struct WidgetDay {
    UUID id;
    std::string name;
    std::string dateLabel;
    // The raw value of a preset icon.
    std::string symbol;
    // The custom icon's PNG, when the day has one.
    std::optional<std::string> iconData = std::nullopt;
    DisplayStyle style;
    // From the timeline moment to the next occurrence, in the day's unit.
    CountdownResult result;
    // The part of the current span that has passed, when the day shows one.
    std::optional<double> progress = std::nullopt;

    bool operator==(const WidgetDay&) const = default;
};

}  // namespace kelvo
