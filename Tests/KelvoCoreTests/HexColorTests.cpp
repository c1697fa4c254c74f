/*
 * Pins which texts HexColor::parse takes as a color and which give no value. Blanks around the
 * token are dropped, but the rest must be "#" and exactly six or eight ASCII hex digits.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "KelvoCore/Themes/HexColor.hpp"

namespace kelvo {
namespace {

// The last two of eight digits are the alpha, so 80 gives 128 / 255. With six digits it is 1,
// fully opaque.
TEST(HexColorTests, ReadsSixAndEightDigitsInEitherCase) {
    const struct {
        std::string token;
        HexColor expected;
    } cases[] = {
        {"#1A2B3C", {0x1A, 0x2B, 0x3C, 1}},
        {"#1a2b3c", {0x1A, 0x2B, 0x3C, 1}},
        {"  #1A2B3C\t", {0x1A, 0x2B, 0x3C, 1}},
        {"\u3000#1A2B3C\u00A0", {0x1A, 0x2B, 0x3C, 1}},
        {"#AABBCC80", {0xAA, 0xBB, 0xCC, 128 / 255.0}},
        {"#AABBCCFF", {0xAA, 0xBB, 0xCC, 1}},
        {"#00000000", {0, 0, 0, 0}},
    };
    for (const auto& [token, expected] : cases) {
        EXPECT_EQ(HexColor::parse(token), std::optional<HexColor>(expected)) << token;
    }
}

// A line break is not trimmed, unlike a space or tab, and the full-width １ is not a digit here.
TEST(HexColorTests, RefusesEverythingElse) {
    // What a general number reader would take: a sign, "0x", inner blanks, too many digits.
    for (const std::string token : {"#1A2B3C\n", "\n#1A2B3C", "1A2B3C", "#12345", "#1234567", "#123456789", "#GG0000",
                                    "#0x1234", "# 12345", "#+1A2B3", "#-1A2B3", "##1A2B3C", "", "#", "auto", "Auto",
                                    "#1A2B3C#", "#１A2B3C"}) {
        EXPECT_EQ(HexColor::parse(token), std::nullopt) << token;
    }
}

}  // namespace
}  // namespace kelvo
