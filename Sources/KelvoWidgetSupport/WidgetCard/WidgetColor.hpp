#pragma once

#include <optional>
#include <string_view>

#include <QColor>

namespace kelvo {

// The light or dark look the host draws a widget in; it picks the semantic colours.
enum class WidgetAppearance { light, dark };

// The roles whose platform colour stands in for a theme token that gives no colour.
enum class WidgetColorRole { label, secondaryLabel, accent, windowBackground };

// The widgets' colours: theme tokens read strictly, with the semantic colour of the role otherwise.
class WidgetColor {
public:
    WidgetColor() = delete;

    // "#RRGGBB" or "#RRGGBBAA" (the last pair is the opacity), hexadecimal digits in either case and
    // nothing else; any other token, "auto" included, gives no colour.
    static std::optional<QColor> fromWidgetHex(std::string_view token);

    static QColor semantic(WidgetColorRole role, WidgetAppearance appearance);

    // The token's colour, else the role's semantic colour.
    static QColor resolve(std::string_view token, WidgetColorRole role, WidgetAppearance appearance);
};

}  // namespace kelvo
