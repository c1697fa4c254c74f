#pragma once

#include <optional>
#include <string>

#include "KelvoCore/Support/Json.hpp"

namespace kelvo {

// One look of the application. Colour tokens are "#RRGGBB", "#RRGGBBAA" or "auto"; this type
// stores whatever text it is given and leaves the syntax to whoever admits a theme.
struct ThemeTokens {
    std::string id;
    std::string name;
    std::string background;
    std::string backgroundSecondary;
    std::string textPrimary;
    std::string textSecondary;
    std::string textTertiary;
    std::string onAccent;
    std::string accent;
    std::string accentFuture;
    std::string accentPast;
    std::string divider;
    std::string cardBackground;
    std::string accentSoft;
    double cornerRadiusSmall;
    double cornerRadiusLarge;
    double fontScale;
    std::string material;

    // Argument order differs from the field order: `onAccent` comes after `accentSoft`. An absent
    // `cardBackground` takes `backgroundSecondary`, an absent `accentSoft` takes `accent`, an
    // absent `onAccent` is "auto".
    ThemeTokens(std::string id, std::string name, std::string background, std::string backgroundSecondary,
                std::string textPrimary, std::string textSecondary, std::string textTertiary, std::string accent,
                std::string accentFuture, std::string accentPast, std::string divider,
                std::optional<std::string> cardBackground, std::optional<std::string> accentSoft,
                std::optional<std::string> onAccent, double cornerRadiusSmall, double cornerRadiusLarge,
                double fontScale, std::string material);

    // The theme that follows the system.
    static const ThemeTokens& fallback();

    // Reads a theme object, filling absent members with the reading defaults. Throws
    // json::DecodingError: the reader's own for missing or mistyped `id`/`name`/members, and a
    // data-corrupted one at `path` with "主题字号或圆角超出范围" when a number is out of range.
    static ThemeTokens fromJson(const json::Value& object, const std::string& path = "");
    // The members `fromJson` reads.
    static const json::Shape& jsonShape();

    // All eighteen members; the enclosing document decides layout and key order. Throws
    // json::EncodingError for a number that is not finite.
    json::Value toJson() const;

    // Texts compare by canonical equivalence, numbers by value.
    friend bool operator==(const ThemeTokens& a, const ThemeTokens& b);

    static constexpr double cornerRadiusSmallMinimum = 4;
    static constexpr double cornerRadiusSmallMaximum = 32;
    static constexpr double cornerRadiusLargeMinimum = 8;
    static constexpr double cornerRadiusLargeMaximum = 40;
    static constexpr double fontScaleMinimum = 0.85;
    static constexpr double fontScaleMaximum = 1.3;

    // True when the three numbers lie in their ranges, bounds included (NaN never does).
    bool numbersInRange() const;
};

}  // namespace kelvo
