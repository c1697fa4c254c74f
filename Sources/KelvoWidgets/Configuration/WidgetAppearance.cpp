/*
 * Keeps the appearances in one table, built on the first call, and searches it in both directions.
 * A value without an entry becomes "app", while an unknown string gives no value, leaving the
 * fallback to the caller.
 */
#include "KelvoWidgets/Configuration/WidgetAppearance.hpp"

namespace kelvo::widgets {

const std::vector<WidgetAppearanceCase>& widgetAppearanceCases() {
    static const std::vector<WidgetAppearanceCase> cases{
        {WidgetAppearance::app, "app", "跟随应用"},
        {WidgetAppearance::qing, "qing", "青"},
        {WidgetAppearance::paper, "paper", "纸"},
        {WidgetAppearance::night, "night", "夜航"},
    };
    return cases;
}

std::string_view rawValue(WidgetAppearance appearance) {
    for (const auto& entry : widgetAppearanceCases()) {
        if (entry.value == appearance) return entry.rawValue;
    }
    return "app";
}

// The match is exact, so "Paper" does not find "paper".
std::optional<WidgetAppearance> widgetAppearance(std::string_view raw) {
    for (const auto& entry : widgetAppearanceCases()) {
        if (entry.rawValue == raw) return entry.value;
    }
    return std::nullopt;
}

}  // namespace kelvo::widgets
