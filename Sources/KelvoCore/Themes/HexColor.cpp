/*
 * Turns the text of a colour token into channels: it cuts blanks off both ends, checks the "#" and
 * the length, folds the hexadecimal digits into one 32-bit number and shifts the channels out of
 * it.
 */
#include "KelvoCore/Themes/HexColor.hpp"

#include <array>

namespace kelvo {
namespace {

// The tab and the Unicode space separators, as UTF-8; a line break is none of them.
constexpr std::array<std::string_view, 18> blanks{
    "\t", " ", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005",
    "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000",
};

std::string_view trimmed(std::string_view text) {
    // One pass tries each blank once in table order, so mixed blanks can need another: in " \t#"
    // the first pass cuts the space and the second the tab. The loop ends after a pass that cuts
    // nothing.
    for (bool changed = true; changed;) {
        changed = false;
        for (const std::string_view blank : blanks) {
            if (text.starts_with(blank)) {
                text.remove_prefix(blank.size());
                changed = true;
            }
            if (text.ends_with(blank)) {
                text.remove_suffix(blank.size());
                changed = true;
            }
        }
    }
    return text;
}

std::optional<std::uint32_t> hexDigit(char character) {
    if (character >= '0' && character <= '9') return character - '0';
    if (character >= 'a' && character <= 'f') return character - 'a' + 10;
    if (character >= 'A' && character <= 'F') return character - 'A' + 10;
    return std::nullopt;
}

}  // namespace

std::optional<HexColor> HexColor::parse(std::string_view token) {
    const std::string_view text = trimmed(token);
    if (!text.starts_with('#')) return std::nullopt;
    const std::string_view digits = text.substr(1);
    // Only ASCII digits are accepted below, so counting bytes counts the characters that matter.
    if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
    std::uint32_t value = 0;
    for (const char character : digits) {
        const std::optional<std::uint32_t> digit = hexDigit(character);
        if (!digit) return std::nullopt;
        // Each digit adds four bits, so eight digits fill the number exactly and nothing
        // overflows. "#FF8000" gives 0xFF8000, hence 255, 128 and 0.
        value = value << 4 | *digit;
    }
    const auto byte = [&](int shift) { return static_cast<std::uint8_t>(value >> shift & 0xFF); };
    if (digits.size() == 6) return HexColor{byte(16), byte(8), byte(0), 1};
    // The opacity pair takes the low byte and moves each colour eight bits up: "#FF800080" has
    // alpha 128 / 255, about 0.5.
    return HexColor{byte(24), byte(16), byte(8), byte(0) / 255.0};
}

}  // namespace kelvo
