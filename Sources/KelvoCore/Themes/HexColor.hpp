#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kelvo {

// A colour written as a theme token: "#RRGGBB" or "#RRGGBBAA", opacity last.
struct HexColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    // 0 to 1: the last pair divided by 255, or 1 without one.
    double alpha = 1;

    // Spaces and tabs around the token are ignored (line breaks are not); then "#" and exactly six or
    // eight hexadecimal digits in either case, nothing else: no sign, no "0x", no inner blanks.
    static std::optional<HexColor> parse(std::string_view token);

    bool operator==(const HexColor&) const = default;
};

}  // namespace kelvo
