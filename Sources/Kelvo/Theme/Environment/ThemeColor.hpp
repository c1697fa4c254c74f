#pragma once

#include <optional>
#include <string_view>

#include <QColor>

#include "KelvoCore/Themes/ThemeTokens.hpp"

namespace kelvo {

// The twelve colour roles of a theme, each bound to one colour token.
enum class ThemeColorSlot {
    background,
    backgroundSecondary,
    textPrimary,
    textSecondary,
    textTertiary,
    accent,
    accentFuture,
    accentPast,
    onAccent,
    divider,
    cardBackground,
    accentSoft,
};

// The platform colours that stand in for a token. Qt has no accent or colour-scheme API, so they are
// a fixed light and dark table of our own.
enum class SystemColor {
    windowBackground,
    controlBackground,
    label,
    secondaryLabel,
    tertiaryLabel,
    controlAccent,
    separator,
    red,
    white,
};

QColor systemColor(SystemColor color, bool dark);
// The role's stand-in: accentSoft is the accent at 0.15, onAccent white.
QColor systemColor(ThemeColorSlot slot, bool dark);
// The token's colour by the theme's hex rule; none for "auto" or anything unreadable.
std::optional<QColor> colorFromHex(std::string_view token);
// Exactly "auto", or a token that does not read, gives the role's system colour.
QColor themeColor(const ThemeTokens& theme, ThemeColorSlot slot, bool dark);

}  // namespace kelvo
