#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo::widgets {

// The look a widget is configured with: the application's own themes, or one of the three files
// the widgets carry. (The card's own light/dark choice is kelvo::WidgetAppearance.)
enum class WidgetAppearance { app, qing, paper, night };

struct WidgetAppearanceCase {
    WidgetAppearance value;
    std::string_view rawValue;
    std::string_view title;
};

// Every case in the order offered.
const std::vector<WidgetAppearanceCase>& widgetAppearanceCases();
std::string_view rawValue(WidgetAppearance appearance);
// Exactly the four raw values, letter case included.
std::optional<WidgetAppearance> widgetAppearance(std::string_view rawValue);

inline constexpr std::string_view widgetAppearanceTypeName = "外观";

}  // namespace kelvo::widgets
