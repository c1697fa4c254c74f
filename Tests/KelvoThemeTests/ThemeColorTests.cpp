/*
 * Checks how a theme's text token and a colour role become a colour, in the light and the dark
 * appearance. A token that can be read gives its own colour whatever the appearance; otherwise the
 * role falls back to a system colour that depends on it. The tests change single tokens on a copy
 * of the fallback theme, or use that theme untouched to see the system colours come through.
 */
#include <gtest/gtest.h>

#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "KitFixtures.hpp"

namespace kelvo {
namespace {

TEST(ThemeColorTests, AutoAndUnreadableTokensGiveTheRolesSystemColour) {
    for (const bool dark : {false, true}) {
        // "Auto" and " auto" must act like "auto", and "#12345" has five digits, which fits no
        // colour form. The same token goes to two roles, so a fallback shared by all roles would
        // show.
        for (const std::string token : {"auto", "Auto", "", "#12345", " auto"}) {
            ThemeTokens theme = ThemeTokens::fallback();
            theme.textSecondary = token;
            theme.cardBackground = token;
            EXPECT_EQ(themeColor(theme, ThemeColorSlot::textSecondary, dark),
                      systemColor(SystemColor::secondaryLabel, dark))
                << token;
            EXPECT_EQ(themeColor(theme, ThemeColorSlot::cardBackground, dark),
                      systemColor(SystemColor::controlBackground, dark))
                << token;
        }
    }
}

TEST(ThemeColorTests, AReadableTokenWinsInBothAppearances) {
    ThemeTokens theme = ThemeTokens::fallback();
    // The spaces in front and the tab behind must be dropped before the digits are read.
    theme.accent = "  #1A2B3C\t";
    // Eight digits put the opacity last: 0x80 is the alpha of 128 expected below. Read with alpha
    // first, the colour would be BBCC80.
    theme.divider = "#AABBCC80";
    for (const bool dark : {false, true}) {
        EXPECT_EQ(themeColor(theme, ThemeColorSlot::accent, dark), QColor(0x1A, 0x2B, 0x3C));
        const QColor divider = themeColor(theme, ThemeColorSlot::divider, dark);
        // rgb() leaves the alpha out, so the colour and the opacity are checked apart.
        EXPECT_EQ(divider.rgb(), QColor(0xAA, 0xBB, 0xCC).rgb());
        EXPECT_EQ(divider.alpha(), 128);
    }
}

TEST(ThemeColorTests, SoftAccentAndOnAccentStandIns) {
    const ThemeTokens& theme = ThemeTokens::fallback();
    for (const bool dark : {false, true}) {
        const QColor soft = themeColor(theme, ThemeColorSlot::accentSoft, dark);
        EXPECT_EQ(soft.rgb(), systemColor(SystemColor::controlAccent, dark).rgb());
        // The tolerance leaves room for an alpha kept in eight bits: 0.15 of 255 is 38.25, stored
        // as 38, which reads back as about 0.149.
        EXPECT_NEAR(soft.alphaF(), 0.15, 0.002);
        EXPECT_EQ(themeColor(theme, ThemeColorSlot::onAccent, dark), QColor(Qt::white));
    }
    // The accent follows the appearance, as the platform's does.
    EXPECT_NE(systemColor(SystemColor::controlAccent, false), systemColor(SystemColor::controlAccent, true));
}

TEST(ThemeColorTests, EachRoleHasItsOwnStandIn) {
    // Roles may share a system colour, as the two accents and the two control backgrounds do, so a
    // change to one row doesn't imply a change to its twin.
    const struct {
        ThemeColorSlot slot;
        SystemColor system;
    } roles[] = {
        {ThemeColorSlot::background, SystemColor::windowBackground},
        {ThemeColorSlot::backgroundSecondary, SystemColor::controlBackground},
        {ThemeColorSlot::textPrimary, SystemColor::label},
        {ThemeColorSlot::textSecondary, SystemColor::secondaryLabel},
        {ThemeColorSlot::textTertiary, SystemColor::tertiaryLabel},
        {ThemeColorSlot::accent, SystemColor::controlAccent},
        {ThemeColorSlot::accentFuture, SystemColor::controlAccent},
        {ThemeColorSlot::accentPast, SystemColor::secondaryLabel},
        {ThemeColorSlot::divider, SystemColor::separator},
        {ThemeColorSlot::cardBackground, SystemColor::controlBackground},
    };
    for (const bool dark : {false, true}) {
        for (const auto& [slot, system] : roles) {
            EXPECT_EQ(themeColor(ThemeTokens::fallback(), slot, dark), systemColor(system, dark))
                << static_cast<int>(slot) << " dark " << dark;
        }
    }
}

}  // namespace
}  // namespace kelvo
