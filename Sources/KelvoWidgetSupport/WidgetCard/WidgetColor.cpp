/*
 * Turns a theme token into a colour, or falls back to a fixed colour chosen by role and by light
 * or dark look. `resolve` joins the two steps: strict parsing first, then the semantic colour when
 * parsing yields nothing.
 */
#include "KelvoWidgetSupport/WidgetCard/WidgetColor.hpp"

#include <cstdint>

namespace kelvo {
namespace {

std::optional<int> hexDigit(char character) {
    if (character >= '0' && character <= '9') return character - '0';
    if (character >= 'a' && character <= 'f') return character - 'a' + 10;
    if (character >= 'A' && character <= 'F') return character - 'A' + 10;
    return std::nullopt;
}

}  // namespace

std::optional<QColor> WidgetColor::fromWidgetHex(std::string_view token) {
    if (token.empty() || token.front() != '#') return std::nullopt;
    const std::string_view digits = token.substr(1);
    // Checking the length first also guards the shifting below, as eight digits fill the 32 bits
    // of `value` exactly.
    if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
    std::uint32_t value = 0;
    for (const char character : digits) {
        const std::optional<int> digit = hexDigit(character);
        if (!digit) return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(*digit);
    }
    // With six digits red sits in bits 16 to 23; with eight, the opacity takes the lowest byte and
    // moves red up to bit 24. "#0A84FF80" thus gives 10, 132, 255 and opacity 128.
    const auto byte = [&](int shift) { return static_cast<int>(value >> shift & 0xFF); };
    if (digits.size() == 6) return QColor(byte(16), byte(8), byte(0));
    return QColor(byte(24), byte(16), byte(8), byte(0));
}

QColor WidgetColor::semantic(WidgetColorRole role, WidgetAppearance appearance) {
    const bool dark = appearance == WidgetAppearance::dark;
    switch (role) {
    case WidgetColorRole::label:
        return dark ? QColor(255, 255, 255, 217) : QColor(0, 0, 0, 217);
    case WidgetColorRole::secondaryLabel:
        return dark ? QColor(255, 255, 255, 140) : QColor(0, 0, 0, 128);
    case WidgetColorRole::accent:
        return dark ? QColor(0x0A, 0x84, 0xFF) : QColor(0x00, 0x7A, 0xFF);
    case WidgetColorRole::windowBackground:
        return dark ? QColor(0x32, 0x32, 0x32) : QColor(0xEC, 0xEC, 0xEC);
    }
    return dark ? QColor(Qt::white) : QColor(Qt::black);
}

QColor WidgetColor::resolve(std::string_view token, WidgetColorRole role, WidgetAppearance appearance) {
    return fromWidgetHex(token).value_or(semantic(role, appearance));
}

}  // namespace kelvo
