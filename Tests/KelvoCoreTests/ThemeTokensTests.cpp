/*
 * Tests how a theme is read from JSON, which defaults fill the gaps, which numbers are refused and
 * how it is written back. Most tests pass short JSON text through read() and look at the resulting
 * fields or at the DecodingError. Others build a theme with the constructor or copy the fallback,
 * because these follow defaults of their own. The last test loads the theme files of the source
 * tree and passes a renamed copy of each to the import check.
 */
#include <gtest/gtest.h>

#include "KelvoCore/Themes/CustomThemeLibrary.hpp"
#include "KelvoCore/Themes/ThemeTokens.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kelvo {
namespace {

using json::DecodingError;

// The path is where the theme sits in a larger document; errors carry it so that a failure can be
// located.
ThemeTokens read(const std::string& text, const std::string& path = "") {
    return ThemeTokens::fromJson(json::parse(text), path);
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string and no error, so the caller has to check for that.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// Font size and both radii share this one message, so it does not tell which number was out of
// range.
const std::string rangeMessage = "主题字号或圆角超出范围";

}  // namespace

TEST(ThemeTokensTests, IdAndNameAloneReadWithEveryDefaultAndRoundTrip) {
    const ThemeTokens theme = read(R"({"id":"x","name":"y"})");
    // Pointers let one loop check the theme's own twelve colour fields without copying them.
    for (const std::string* token :
         {&theme.background, &theme.backgroundSecondary, &theme.textPrimary, &theme.textSecondary,
          &theme.textTertiary, &theme.onAccent, &theme.accent, &theme.accentFuture, &theme.accentPast,
          &theme.divider, &theme.cardBackground, &theme.accentSoft}) {
        EXPECT_EQ(*token, "auto");
    }
    EXPECT_EQ(theme.cornerRadiusSmall, 12);
    EXPECT_EQ(theme.cornerRadiusLarge, 20);
    EXPECT_EQ(theme.fontScale, 1);
    EXPECT_EQ(theme.material, "none");

    const json::Value written = theme.toJson();
    // Defaults are written out too: id, name, twelve colours, two radii, the font scale and the
    // material make 18 members, although the input had two.
    EXPECT_EQ(written.size(), 18u);
    EXPECT_TRUE(written.at("accentSoft").is_string());
    EXPECT_TRUE(written.at("fontScale").is_number());
    EXPECT_EQ(ThemeTokens::fromJson(json::parse(json::writeCompact(written))), theme);
}

TEST(ThemeTokensTests, AbsentMembersFollowTheFieldTheyName) {
    // The fallback is a chain: backgroundSecondary takes the background, and cardBackground and
    // accentSoft then have the same colour. A single background thus colours all the surfaces.
    const ThemeTokens fromBackground = read(R"({"id":"x","name":"y","background":"#1A2B3C"})");
    EXPECT_EQ(fromBackground.backgroundSecondary, "#1A2B3C");
    EXPECT_EQ(fromBackground.cardBackground, "#1A2B3C");
    EXPECT_EQ(fromBackground.accentSoft, "#1A2B3C");

    // The chain runs one way: the tertiary text and the past accent follow textSecondary, but
    // textPrimary does not and stays "auto".
    const ThemeTokens fromSecondaryText = read(R"({"id":"x","name":"y","textSecondary":"#7F7F7F"})");
    EXPECT_EQ(fromSecondaryText.textTertiary, "#7F7F7F");
    EXPECT_EQ(fromSecondaryText.accentPast, "#7F7F7F");
    EXPECT_EQ(fromSecondaryText.textPrimary, "auto");

    // The soft accent follows the secondary surface, not the accent, when read from JSON.
    const ThemeTokens fromAccent =
        read(R"({"id":"x","name":"y","accent":"#FF0000","backgroundSecondary":"#EEEEEE"})");
    EXPECT_EQ(fromAccent.accentFuture, "#FF0000");
    EXPECT_EQ(fromAccent.accentSoft, "#EEEEEE");
    EXPECT_EQ(fromAccent.cardBackground, "#EEEEEE");
    EXPECT_EQ(fromAccent.onAccent, "auto");

    // Null counts as absent; unknown members and odd contents read as they stand.
    const ThemeTokens loose = read(
        R"({"id":"x","name":"","accent":null,"textPrimary":"teal","material":"Glass","_说明":"extra","fontScale":null})");
    EXPECT_EQ(loose.accent, "auto");
    EXPECT_EQ(loose.textPrimary, "teal");
    EXPECT_EQ(loose.material, "Glass");
    EXPECT_EQ(loose.name, "");
    EXPECT_EQ(loose.fontScale, 1);
}

TEST(ThemeTokensTests, NumbersOutsideTheirRangesFailAtTheThemeObject) {
    struct Case {
        const char* member;
        double value;
        bool accepted;
    };
    // Both ends of a range are allowed: 0.85 to 1.3 for the font scale, 4 to 32 for the small
    // radius and 8 to 40 for the large one. The refused values lie just outside, such as 7.99 and
    // 1.31.
    const Case cases[] = {
        {"fontScale", 1.3, true},          {"fontScale", 0.85, true},         {"fontScale", 1.31, false},
        {"fontScale", 0.84, false},        {"cornerRadiusSmall", 4, true},    {"cornerRadiusSmall", 32, true},
        {"cornerRadiusSmall", 3.5, false}, {"cornerRadiusSmall", 33, false},  {"cornerRadiusLarge", 8, true},
        {"cornerRadiusLarge", 40, true},   {"cornerRadiusLarge", 41, false},  {"cornerRadiusLarge", 7.99, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + std::to_string(c.value));
        json::Value object{{"id", "x"}, {"name", "y"}, {c.member, c.value}};
        if (c.accepted) {
            EXPECT_NO_THROW(ThemeTokens::fromJson(object, "records.x.theme"));
            continue;
        }
        try {
            ThemeTokens::fromJson(object, "records.x.theme");
            // Reached only when no exception was thrown, so a value that is wrongly accepted still
            // fails the test.
            ADD_FAILURE() << "accepted";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
            // The path names the theme object and not the member, unlike the errors for a wrong
            // type, which name the member itself.
            EXPECT_EQ(error.path(), "records.x.theme");
            EXPECT_EQ(error.description(), rangeMessage);
        }
    }
}

TEST(ThemeTokensTests, RequiredAndMistypedMembersFailWithTheReadersError) {
    struct Case {
        const char* text;
        DecodingError::Kind kind;
        const char* path;
    };
    // id and name are required, so a null name fails here, while a null accent elsewhere counts as
    // absent. Types are not converted: the string "1" is no font scale.
    const Case cases[] = {
        {R"({"name":"y"})", DecodingError::Kind::keyNotFound, "id"},
        {R"({"id":"x","name":null})", DecodingError::Kind::valueNotFound, "name"},
        {R"({"id":"x","name":"y","accent":1})", DecodingError::Kind::typeMismatch, "accent"},
        {R"({"id":"x","name":"y","fontScale":"1"})", DecodingError::Kind::typeMismatch, "fontScale"},
        {R"(["x"])", DecodingError::Kind::typeMismatch, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            read(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(error.path(), c.path);
        }
    }
}

TEST(ThemeTokensTests, InitialiserDefaultsAndEquality) {
    // The three nullopt arguments leave colours to the constructor, whose rule differs from that
    // of reading JSON: accentSoft takes the accent here, not the secondary background.
    // cardBackground follows the secondary background in both.
    const ThemeTokens made("t", "名", "#000000", "#111111", "auto", "auto", "auto", "#FF0000", "#FF0000", "auto",
                           "auto", std::nullopt, std::nullopt, std::nullopt, 12, 20, 1, "none");
    EXPECT_EQ(made.cardBackground, "#111111");
    EXPECT_EQ(made.accentSoft, "#FF0000");
    EXPECT_EQ(made.onAccent, "auto");

    // Each copy differs from made in a single field, so a field left out of the comparison would
    // show up as equal.
    ThemeTokens renamed = made;
    renamed.name = "别名";
    EXPECT_NE(renamed, made);
    ThemeTokens rescaled = made;
    rescaled.fontScale = 1.1;
    EXPECT_NE(rescaled, made);

    // Composed and decomposed forms of one text are the same name.
    ThemeTokens composed = made;
    // The two spellings have different bytes, five against six in UTF-8, so equality cannot be a
    // plain byte comparison of the names.
    composed.name = "Caf\u00E9";
    ThemeTokens decomposed = made;
    decomposed.name = "Cafe\u0301";
    EXPECT_EQ(composed, decomposed);
}

// The fallback is not the same as a theme read with its members left out: its radii are 10 and 16
// instead of 12 and 20, and its material is "regular" instead of "none".
TEST(ThemeTokensTests, FallbackFollowsTheSystem) {
    const ThemeTokens& fallback = ThemeTokens::fallback();
    EXPECT_EQ(fallback.id, "system");
    EXPECT_EQ(fallback.name, "跟随系统");
    EXPECT_EQ(fallback.background, "auto");
    EXPECT_EQ(fallback.onAccent, "auto");
    EXPECT_EQ(fallback.accentSoft, "auto");
    EXPECT_EQ(fallback.cornerRadiusSmall, 10);
    EXPECT_EQ(fallback.cornerRadiusLarge, 16);
    EXPECT_EQ(fallback.fontScale, 1);
    EXPECT_EQ(fallback.material, "regular");
}

TEST(ThemeTokensTests, ANumberJSONCannotHoldIsNotWritten) {
    // A copy, so the spoiled numbers do not reach what fallback() returns.
    ThemeTokens theme = ThemeTokens::fallback();
    theme.fontScale = std::nan("");
    EXPECT_THROW(theme.toJson(), json::EncodingError);
    // Puts back a valid scale, so the second exception can come only from the infinite radius.
    theme.fontScale = 1;
    theme.cornerRadiusLarge = INFINITY;
    EXPECT_THROW(theme.toJson(), json::EncodingError);
}

TEST(ThemeTokensTests, BuiltInThemeFilesReadAndCanBeImportedOnceExported) {
    std::vector<std::string> backgrounds;
    for (const std::string id : {"qing", "paper", "ink", "night"}) {
        SCOPED_TRACE(id);
        // KELVO_SOURCE_DIR has to expand to a string literal, because it is joined with the
        // literal beside it.
        const std::string bytes = readFile(KELVO_SOURCE_DIR "/Resources/themes/" + id + ".json");
        // Stops here for a missing file, which readFile() reports only as empty text.
        ASSERT_FALSE(bytes.empty());
        EXPECT_LT(bytes.size(), 100000u);

        const ThemeTokens theme = ThemeTokens::fromJson(json::parse(bytes));
        EXPECT_EQ(theme.id, id);
        // Counts the members in the file itself. The theme read from it would not reveal a missing
        // member, since reading fills in defaults.
        EXPECT_EQ(json::parse(bytes).size(), 18u) << "every member written out";
        backgrounds.push_back(theme.background);

        // An exported built-in theme carries "custom-" before its id and "·自定义" after its name.
        ThemeTokens exported = theme;
        exported.id = "custom-" + id;
        exported.name += "·自定义";
        EXPECT_NO_THROW(CustomThemeLibrary::validate(exported));
    }
    // unique() merges only neighbours, so equal backgrounds must first be sorted together. It
    // returns the end when nothing was merged, which means that all four differ.
    std::sort(backgrounds.begin(), backgrounds.end());
    EXPECT_EQ(std::unique(backgrounds.begin(), backgrounds.end()), backgrounds.end()) << "four distinct looks";
}

}  // namespace kelvo
