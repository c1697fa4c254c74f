#pragma once

#include <optional>
#include <string_view>

#include "KelvoCore/Support/Json.hpp"
#include "KelvoWidgets/Configuration/WidgetAppearance.hpp"
#include "KelvoWidgets/Query/DayEntity.hpp"

namespace kelvo::widgets {

// The one-day widget's values. Read from what a host stored: {"event": {"id", "name"} or null,
// "appearance": raw value}; whatever does not parse reads as the parameter's default.
struct DayConfiguration {
    std::optional<DayEntity> event;
    WidgetAppearance appearance = WidgetAppearance::app;

    static constexpr std::string_view title = "一个日子";
    static constexpr std::string_view description = "选择一个日子；留空时跟随应用的关注与排序。";
    static constexpr std::string_view eventTitle = "日子";
    // Followed directly by the chosen day.
    static constexpr std::string_view summaryPrefix = "展示";

    static DayConfiguration fromValues(const json::Value& values);
};

// The list widget's values: {"includePast": bool, "appearance": raw value}.
struct AgendaConfiguration {
    bool includePast = false;
    WidgetAppearance appearance = WidgetAppearance::app;

    static constexpr std::string_view title = "日子清单";
    static constexpr std::string_view includePastTitle = "显示已过的日子";

    static AgendaConfiguration fromValues(const json::Value& values);
};

}  // namespace kelvo::widgets
