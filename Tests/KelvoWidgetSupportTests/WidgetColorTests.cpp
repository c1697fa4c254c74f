/*
 * Checks how a colour token becomes a QColor and when the semantic colours step in. The parser is
 * tested alone first, then resolve, which falls back to a role's colour, and at the end a whole
 * card is laid out and its texts are looked up by content. The card test takes its expected
 * colours from WidgetColor::semantic, so it proves which role each text uses, not which shade that
 * role has.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "KelvoWidgetSupport/WidgetCard/WidgetColor.hpp"
#include "WidgetCardFixtures.hpp"

namespace kelvo {
namespace {

TEST(WidgetColorTests, ReadsSixAndEightDigitTokensInEitherCase) {
    const struct {
        const char* token;
        QColor colour;
    } cases[] = {
        {"#FF000080", QColor(255, 0, 0, 128)},
        {"#ff0000", QColor(255, 0, 0, 255)},
        {"#1A2b3C", QColor(0x1A, 0x2B, 0x3C, 255)},
        {"#00000000", QColor(0, 0, 0, 0)},
        {"#FFFFFFFF", QColor(255, 255, 255, 255)},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.token);
        const std::optional<QColor> colour = WidgetColor::fromWidgetHex(example.token);
        ASSERT_TRUE(colour.has_value());
        // rgba() carries all four channels, so alpha is compared as well: the last pair of
        // "#FF000080" must give 0x80 = 128, and six digits alone must give 255.
        EXPECT_EQ(colour->rgba(), example.colour.rgba());
        // rgba() converts from whatever model a QColor holds, so only this check notices a colour
        // that is not stored as RGB.
        EXPECT_EQ(colour->spec(), QColor::Rgb);
    }
}

TEST(WidgetColorTests, AnythingButTheTwoStrictFormsGivesNoColour) {
    // Several tokens have the right length and fail only on their characters: "+FF000" and
    // "0xFF00" are six long and "0XFF0000" is eight, and a general number parser would take the
    // sign or the prefix. The full-width letters make six characters but ten UTF-8 bytes after the
    // hash.
    for (const char* token : {"FF0000", "#FF000", "#FF0000000", "#GG0000", "auto", "", "#", "#FF00000",
                              " #FF0000", "#FF0000 ", "#FF 000", "#+FF000", "#-FF0000", "#0xFF00", "#0XFF0000",
                              "##FF0000", "red", "#ＦＦ0000"}) {
        SCOPED_TRACE(token);
        EXPECT_FALSE(WidgetColor::fromWidgetHex(token).has_value());
    }
}

TEST(WidgetColorTests, SemanticColoursFollowTheAppearance) {
    for (const WidgetColorRole role : {WidgetColorRole::label, WidgetColorRole::secondaryLabel,
                                       WidgetColorRole::accent, WidgetColorRole::windowBackground}) {
        EXPECT_NE(WidgetColor::semantic(role, WidgetAppearance::light).rgba(),
                  WidgetColor::semantic(role, WidgetAppearance::dark).rgba());
    }
    // Labels read dark on light and light on dark.
    EXPECT_LT(WidgetColor::semantic(WidgetColorRole::label, WidgetAppearance::light).lightness(), 50);
    EXPECT_GT(WidgetColor::semantic(WidgetColorRole::label, WidgetAppearance::dark).lightness(), 200);

    EXPECT_EQ(WidgetColor::resolve("#102030", WidgetColorRole::label, WidgetAppearance::dark), QColor(0x10, 0x20, 0x30));
    // The word "auto" and a malformed token, here with five digits, end the same way: the role's
    // colour, with no error.
    for (const char* token : {"auto", "#12345"}) {
        EXPECT_EQ(WidgetColor::resolve(token, WidgetColorRole::accent, WidgetAppearance::dark),
                  WidgetColor::semantic(WidgetColorRole::accent, WidgetAppearance::dark));
    }
}

TEST(WidgetColorTests, TheCardDrawsAutoTokensInTheSemanticColoursOfTheAppearance) {
    using namespace cardFixtures;
    for (const WidgetAppearance appearance : {WidgetAppearance::light, WidgetAppearance::dark}) {
        const WidgetCardDisplayList list = card(WidgetCardKind::day, WidgetCardSize::medium, {day(1)},
                                                {.appearance = appearance, .theme = ThemeTokens::fallback()})
                                               .body(cardSize(WidgetCardSize::medium));
        EXPECT_EQ(findText(list, QStringLiteral("Kelvo"))->color,
                  WidgetColor::semantic(WidgetColorRole::secondaryLabel, appearance));
        EXPECT_EQ(findText(list, QStringLiteral("2025年3月8日"))->color,
                  WidgetColor::semantic(WidgetColorRole::secondaryLabel, appearance));
        EXPECT_EQ(findText(list, QStringLiteral("12"))->color, WidgetColor::semantic(WidgetColorRole::accent, appearance));
        // The loop skips texts without the day's name, so it could finish without comparing
        // anything; the flag turns that case into a failure.
        bool sawName = false;
        for (const auto& text : list.all<WidgetCardDisplayList::Text>()) {
            if (!text.text.contains(QStringLiteral("日子1"))) continue;
            sawName = true;
            EXPECT_EQ(text.color, WidgetColor::semantic(WidgetColorRole::label, appearance));
        }
        EXPECT_TRUE(sawName);
    }
}

}  // namespace
}  // namespace kelvo
