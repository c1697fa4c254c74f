/*
 * Exercises the text helpers: counting and cutting by user-perceived characters, whitespace and
 * trimming, canonical and caseless comparison, UTF-8 checking and repair, and strict integer
 * parsing. Most tests run a table of inputs with their expected results. The check for more
 * characters than a limit is instead compared with the full count on random texts, so the two
 * functions have to agree even on bytes that are not valid UTF-8.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {
using unicode::WhitespaceSet;

TEST(UnicodeTests, CountsUserPerceivedCharacters) {
    EXPECT_EQ(unicode::characterCount(""), 0u);
    EXPECT_EQ(unicode::characterCount("日子"), 2u);
    EXPECT_EQ(unicode::characterCount("e\u0301"), 1u);                        // e + combining acute
    EXPECT_EQ(unicode::characterCount("👨‍👩‍👧‍👦"), 1u);                    // family joined by ZWJ
    EXPECT_EQ(unicode::characterCount("🇨🇳🇯🇵"), 2u);                        // two flags
    // The limit counts characters, so the third one is the whole four-byte cake.
    EXPECT_EQ(unicode::characterPrefix("生日🎂快乐", 3), "生日🎂");
    EXPECT_EQ(unicode::characterPrefix("e\u0301x", 1), "e\u0301");
    EXPECT_EQ(unicode::characterPrefix("ab", 5), "ab");
    EXPECT_EQ(unicode::characterPrefix("ab", 0), "");
}

// The bound by byte length must never decide otherwise than counting: texts of one-byte, wide,
// combined and joined characters and of bytes that are not UTF-8, around each limit.
TEST(UnicodeTests, MoreCharactersThanALimitAgreesWithTheCount) {
    const char* const pieces[] = {"a", " ", "日", "e\u0301", "👨‍👩‍👧‍👦", "🇨🇳",
                                  "\r\n", "\xff", "\xe6\x97", "\x80\x80", "\u0300"};
    std::mt19937 random(120);
    for (int trial = 0; trial < 3000; ++trial) {
        std::string text;
        for (int count = static_cast<int>(random() % 60); count > 0; --count) {
            text += pieces[random() % std::size(pieces)];
        }
        const std::size_t count = unicode::characterCount(text);
        // For an empty text count - 1 and size - 1 wrap around to the largest size_t, which is
        // still a usable limit: nothing exceeds it, so the expected answer is false.
        for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, count - 1, count, count + 1, text.size() - 1,
                                        text.size(), std::size_t{40}, std::size_t{120}}) {
            ASSERT_EQ(unicode::hasMoreCharactersThan(text, limit), count > limit) << text << " / " << limit;
        }
    }
}

TEST(UnicodeTests, TheTwoWhitespaceSetsDiffer) {
    // The narrow set takes blanks and tabs, while the wide one adds the line and paragraph
    // separators and the vertical tab. No character may be in the narrow set alone.
    const struct {
        char32_t scalar;
        bool whitespace;
        bool whitespaceOrNewline;
    } cases[] = {
        {U' ', true, true},      {U'\t', true, true},      {U'\u3000', true, true},  // ideographic space
        {U'\u00A0', true, true}, {U'\n', false, true},     {U'\r', false, true},
        {U'\u0085', false, true}, {U'\u2028', false, true}, {U'\u2029', false, true},
        {U'\u200B', false, false},  // zero-width space is a format character
        {U'a', false, false},    {U'\u000B', false, true},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(unicode::isWhitespace(testCase.scalar, WhitespaceSet::whitespaces), testCase.whitespace)
            << std::hex << static_cast<unsigned>(testCase.scalar);
        EXPECT_EQ(unicode::isWhitespace(testCase.scalar, WhitespaceSet::whitespacesAndNewlines),
                  testCase.whitespaceOrNewline)
            << std::hex << static_cast<unsigned>(testCase.scalar);
    }
}

TEST(UnicodeTests, TrimmingRemovesOnlyTheChosenSetAtBothEnds) {
    EXPECT_EQ(unicode::trimming("\u3000 春节\t", WhitespaceSet::whitespaces), "春节");
    // A newline is not in the narrow set, so it stops the trimming at once and stays.
    EXPECT_EQ(unicode::trimming("\n春节\n", WhitespaceSet::whitespaces), "\n春节\n");
    // The blank between the two characters stays, as trimming works from the ends inwards and
    // stops at the first character outside the set.
    EXPECT_EQ(unicode::trimming("\n 春 节 \r\n", WhitespaceSet::whitespacesAndNewlines), "春 节");
    EXPECT_EQ(unicode::trimming(" \n ", WhitespaceSet::whitespacesAndNewlines), "");
    EXPECT_EQ(unicode::trimming("", WhitespaceSet::whitespaces), "");
}

TEST(UnicodeTests, CanonicallyEquivalentTextsCompareAndHashEqual) {
    const std::string composed = "caf\u00e9";
    const std::string decomposed = "cafe\u0301";
    // The strings differ as bytes, é being two bytes in one and e plus a two-byte accent in the
    // other, which gives the following checks their meaning.
    EXPECT_NE(composed, decomposed);
    EXPECT_TRUE(unicode::canonicallyEqual(composed, decomposed));
    // Equal texts must have equal hashes, or a hash table keyed by canonical equality would miss
    // entries.
    EXPECT_EQ(unicode::canonicalHash(composed), unicode::canonicalHash(decomposed));
    EXPECT_EQ(unicode::nfc(decomposed), composed);
    EXPECT_FALSE(unicode::canonicallyEqual("cafe", composed));
    // Compatibility forms are not canonical equivalents.
    EXPECT_FALSE(unicode::canonicallyEqual("ﬁ", "fi"));
}

TEST(UnicodeTests, CharacterPrefixWithinABudgetOfBytesKeepsWholeCharacters) {
    const std::string family = "👨‍👩‍👧‍👦";  // 25 bytes, one character
    // Each of 日 and 子 takes 3 bytes, so a budget of 5 holds only the first. The family needs 25
    // bytes: with 24 the result is empty, although the single-byte a would fit, because a prefix
    // cannot skip its first character.
    const struct {
        std::string text;
        std::size_t bytes;
        std::string expected;
    } cases[] = {
        {"日子", 6, "日子"},        {"日子", 5, "日"},   {"日子", 2, ""},
        {"e\u0301x", 2, ""},       {"e\u0301x", 3, "e\u0301"}, {family + "a", 25, family},
        {family + "a", 24, ""},     {"abc", 0, ""},      {"", 10, ""},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(unicode::characterPrefixWithin(testCase.text, testCase.bytes), testCase.expected)
            << testCase.text << " within " << testCase.bytes;
    }
}

TEST(UnicodeTests, CaselessSearchFoldsCaseAndCompositionOnly) {
    // Folding can change the length, as ß becomes ss, and it maps both the final sigma ς and Σ to
    // σ. An empty search is found in any text of the table, while a trailing blank in the search
    // has to match like any other character.
    const struct {
        const char* text;
        const char* search;
        bool found;
    } cases[] = {
        {"Happy BIRTHDAY", "birthday", true},
        {"happy birthday", "BIRTH", true},
        {"Caf\u00e9", "CAFE\u0301", true},   // composed text, decomposed search
        {"Cafe\u0301", "caf\u00c9", true},
        {"Caf\u00e9", "cafe", false},         // accents are kept
        {"Stra\u00dfe", "STRASSE", true},     // full case folding
        {"\u00c4RGER", "\u00e4rger", true},
        {"ΣΊΣΥΦΟΣ", "σίσυφος", true},
        {"ＡＢＣ", "abc", false},              // widths are kept
        {"ＡＢＣ", "ａｂｃ", true},
        {"生日快乐", "快乐", true},
        {"生日快乐", "快乐 ", false},
        {"anything", "", true},
        {"", "a", false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(unicode::CaselessSearch(testCase.search).isFoundIn(testCase.text), testCase.found)
            << testCase.text << " / " << testCase.search;
    }
    // One text has a composed É and the other an e with a separate accent, so the folded form must
    // also be the same for both compositions.
    EXPECT_EQ(unicode::caselessForm("ÉCOLE"), unicode::caselessForm("e\u0301cole"));
}

TEST(UnicodeTests, Utf8Validation) {
    EXPECT_TRUE(unicode::isValidUTF8("日子 ok"));
    EXPECT_FALSE(unicode::isValidUTF8("\xff"));
    EXPECT_FALSE(unicode::isValidUTF8("\xe6\x97"));  // truncated sequence
}

TEST(UnicodeTests, InvalidUtf8IsReplacedOneReplacementCharacterPerMaximalSubpart) {
    const std::string replacement = "\xef\xbf\xbd";
    // A maximal subpart is the longest start of a valid sequence, and it becomes one replacement.
    // \xe6\x97 is such a start and gives one. \xc0 starts nothing, \xed cannot be followed by
    // \xa0, nor \xf4 by \x90, so in those rows each byte gets its own. In "\x80" "b" the literal
    // is split because b would otherwise be read as a further hexadecimal digit.
    const struct {
        const char* name;
        std::string text;
        std::string replaced;
    } cases[] = {
        {"valid text", "日子 ok 🧧", "日子 ok 🧧"},
        {"empty", "", ""},
        {"a stray continuation byte", "a\x80" "b", "a" + replacement + "b"},
        {"a byte that never starts a sequence", "\xff", replacement},
        {"a truncated sequence at the end", "\xe6\x97", replacement},
        {"a truncated sequence before another", "\xe6\x97\xe6\x97\xa5", replacement + "日"},
        {"an overlong form", "\xc0\xaf", replacement + replacement},
        {"a surrogate", "\xed\xa0\x80", replacement + replacement + replacement},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", replacement + replacement + replacement + replacement},
        // The example the Unicode Standard gives for its recommended practice.
        {"mixed", "\x61\xf1\x80\x80\xe1\x80\xc2\x62\x80\x63\x80\xbf\x64",
         "a" + replacement + replacement + replacement + "b" + replacement + "c" + replacement + replacement + "d"},
        {"a damaged schema's quoted word", "near \"\xd1ULL\": syntax error",
         "near \"" + replacement + "ULL\": syntax error"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(unicode::replacingInvalidUTF8(testCase.text), testCase.replaced);
    }
}

TEST(UnicodeTests, IntegerParsingAcceptsOnlySignAndAsciiDigits) {
    // The rows at the limits go one step past each end of the 64-bit range, where the result must
    // be nullopt and neither a wrapped nor a clamped number.
    const struct {
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"0", 0}, {"42", 42}, {"+5", 5}, {"-1", -1}, {"007", 7},
        {"9223372036854775807", INT64_MAX}, {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt}, {"-9223372036854775809", std::nullopt},
        {"", std::nullopt}, {"+", std::nullopt}, {"-", std::nullopt}, {" 2", std::nullopt}, {"2 ", std::nullopt},
        {"1.0", std::nullopt}, {"0x10", std::nullopt}, {"--1", std::nullopt}, {"+-1", std::nullopt},
        {"١٢", std::nullopt},  // Arabic-Indic digits
        {"１", std::nullopt},  // full-width digit
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(unicode::parseInt64(testCase.text), testCase.value) << '"' << testCase.text << '"';
    }
    EXPECT_EQ(unicode::parseInteger<int>("2147483647"), 2147483647);
    // The range is that of the requested type: 2147483648 would fit into 64 bits but not into int.
    EXPECT_EQ(unicode::parseInteger<int>("2147483648"), std::nullopt);
    EXPECT_EQ(unicode::parseInteger<int>("-2147483648"), -2147483648LL);
}

}  // namespace kelvo
