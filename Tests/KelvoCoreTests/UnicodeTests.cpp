#include <gtest/gtest.h>

#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {
using unicode::WhitespaceSet;

TEST(UnicodeTests, CountsUserPerceivedCharacters) {
    EXPECT_EQ(unicode::characterCount(""), 0u);
    EXPECT_EQ(unicode::characterCount("日子"), 2u);
    EXPECT_EQ(unicode::characterCount("e\u0301"), 1u);                        // e + combining acute
    EXPECT_EQ(unicode::characterCount("👨‍👩‍👧‍👦"), 1u);                    // family joined by ZWJ
    EXPECT_EQ(unicode::characterCount("🇨🇳🇯🇵"), 2u);                        // two flags
    EXPECT_EQ(unicode::characterPrefix("生日🎂快乐", 3), "生日🎂");
    EXPECT_EQ(unicode::characterPrefix("e\u0301x", 1), "e\u0301");
    EXPECT_EQ(unicode::characterPrefix("ab", 5), "ab");
    EXPECT_EQ(unicode::characterPrefix("ab", 0), "");
}

TEST(UnicodeTests, TheTwoWhitespaceSetsDiffer) {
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
    EXPECT_EQ(unicode::trimming("\n春节\n", WhitespaceSet::whitespaces), "\n春节\n");
    EXPECT_EQ(unicode::trimming("\n 春 节 \r\n", WhitespaceSet::whitespacesAndNewlines), "春 节");
    EXPECT_EQ(unicode::trimming(" \n ", WhitespaceSet::whitespacesAndNewlines), "");
    EXPECT_EQ(unicode::trimming("", WhitespaceSet::whitespaces), "");
}

TEST(UnicodeTests, CanonicallyEquivalentTextsCompareAndHashEqual) {
    const std::string composed = "caf\u00e9";
    const std::string decomposed = "cafe\u0301";
    EXPECT_NE(composed, decomposed);
    EXPECT_TRUE(unicode::canonicallyEqual(composed, decomposed));
    EXPECT_EQ(unicode::canonicalHash(composed), unicode::canonicalHash(decomposed));
    EXPECT_EQ(unicode::nfc(decomposed), composed);
    EXPECT_FALSE(unicode::canonicallyEqual("cafe", composed));
    // Compatibility forms are not canonical equivalents.
    EXPECT_FALSE(unicode::canonicallyEqual("ﬁ", "fi"));
}

TEST(UnicodeTests, Utf8Validation) {
    EXPECT_TRUE(unicode::isValidUTF8("日子 ok"));
    EXPECT_FALSE(unicode::isValidUTF8("\xff"));
    EXPECT_FALSE(unicode::isValidUTF8("\xe6\x97"));  // truncated sequence
}

TEST(UnicodeTests, IntegerParsingAcceptsOnlySignAndAsciiDigits) {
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
    EXPECT_EQ(unicode::parseInteger<int>("2147483648"), std::nullopt);
    EXPECT_EQ(unicode::parseInteger<int>("-2147483648"), -2147483648LL);
}

}  // namespace kelvo
