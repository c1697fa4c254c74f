/*
 * Turns the colour tokens of a theme into QColor values. themeColor picks the token of a slot and
 * reads it as hex; "auto" or an unreadable token goes through a second mapping, from slot to
 * system colour to a fixed light or dark value. A slot therefore gets a colour whatever the theme
 * holds. No state is kept: the caller passes the theme and the dark flag each time.
 */
#include "Kelvo/Theme/Environment/ThemeColor.hpp"

#include "KelvoCore/Themes/HexColor.hpp"

namespace kelvo {
namespace {

// The result refers into the theme, so it must not outlive it. The switch has no default, which
// lets a compiler warn when a new slot is not handled here.
const std::string& token(const ThemeTokens& theme, ThemeColorSlot slot) {
    switch (slot) {
    case ThemeColorSlot::background: return theme.background;
    case ThemeColorSlot::backgroundSecondary: return theme.backgroundSecondary;
    case ThemeColorSlot::textPrimary: return theme.textPrimary;
    case ThemeColorSlot::textSecondary: return theme.textSecondary;
    case ThemeColorSlot::textTertiary: return theme.textTertiary;
    case ThemeColorSlot::accent: return theme.accent;
    case ThemeColorSlot::accentFuture: return theme.accentFuture;
    case ThemeColorSlot::accentPast: return theme.accentPast;
    case ThemeColorSlot::onAccent: return theme.onAccent;
    case ThemeColorSlot::divider: return theme.divider;
    case ThemeColorSlot::cardBackground: return theme.cardBackground;
    case ThemeColorSlot::accentSoft: return theme.accentSoft;
    }
    return theme.accent;
}

// Replaces the alpha instead of multiplying it, so 0.15 is the final opacity whatever the colour
// had before.
QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

}  // namespace

QColor systemColor(SystemColor color, bool dark) {
    switch (color) {
    case SystemColor::windowBackground: return dark ? QColor(0x32, 0x32, 0x32) : QColor(0xEC, 0xEC, 0xEC);
    case SystemColor::controlBackground: return dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xFF, 0xFF, 0xFF);
    // The label colours are black or white with an alpha, so they blend with whatever lies behind
    // them: 217 of 255 is about 0.85.
    case SystemColor::label: return dark ? QColor(255, 255, 255, 217) : QColor(0, 0, 0, 217);
    case SystemColor::secondaryLabel: return dark ? QColor(255, 255, 255, 140) : QColor(0, 0, 0, 128);
    case SystemColor::tertiaryLabel: return dark ? QColor(255, 255, 255, 64) : QColor(0, 0, 0, 66);
    case SystemColor::controlAccent: return dark ? QColor(0x0A, 0x84, 0xFF) : QColor(0x00, 0x7A, 0xFF);
    case SystemColor::separator: return dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 26);
    case SystemColor::red: return dark ? QColor(0xFF, 0x45, 0x3A) : QColor(0xFF, 0x3B, 0x30);
    case SystemColor::white: return QColor(0xFF, 0xFF, 0xFF);
    }
    // Reached only by a value outside the enum, as each enumerator returns above.
    return QColor(Qt::black);
}

QColor systemColor(ThemeColorSlot slot, bool dark) {
    switch (slot) {
    case ThemeColorSlot::background: return systemColor(SystemColor::windowBackground, dark);
    case ThemeColorSlot::backgroundSecondary:
    case ThemeColorSlot::cardBackground: return systemColor(SystemColor::controlBackground, dark);
    case ThemeColorSlot::textPrimary: return systemColor(SystemColor::label, dark);
    case ThemeColorSlot::textSecondary:
    case ThemeColorSlot::accentPast: return systemColor(SystemColor::secondaryLabel, dark);
    case ThemeColorSlot::textTertiary: return systemColor(SystemColor::tertiaryLabel, dark);
    case ThemeColorSlot::accent:
    case ThemeColorSlot::accentFuture: return systemColor(SystemColor::controlAccent, dark);
    case ThemeColorSlot::onAccent: return systemColor(SystemColor::white, dark);
    case ThemeColorSlot::divider: return systemColor(SystemColor::separator, dark);
    case ThemeColorSlot::accentSoft: return withAlpha(systemColor(SystemColor::controlAccent, dark), 0.15);
    }
    return systemColor(SystemColor::label, dark);
}

std::optional<QColor> colorFromHex(std::string_view token) {
    const std::optional<HexColor> hex = HexColor::parse(token);
    if (!hex) return std::nullopt;
    QColor color(hex->red, hex->green, hex->blue);
    // The three-channel constructor gives an opaque colour, so the alpha has to be set afterwards,
    // as a fraction of 1.
    color.setAlphaF(static_cast<float>(hex->alpha));
    return color;
}

QColor themeColor(const ThemeTokens& theme, ThemeColorSlot slot, bool dark) {
    const std::string& text = token(theme, slot);
    // The comparison is exact and case-sensitive; any other spelling goes on to the hex parser.
    if (text == "auto") return systemColor(slot, dark);
    // The argument of value_or is evaluated even when the token reads, which costs only a table
    // lookup.
    return colorFromHex(text).value_or(systemColor(slot, dark));
}

}  // namespace kelvo
