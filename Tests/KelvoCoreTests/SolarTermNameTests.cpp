/*
 * Fixes the names, seasons, order and text forms of the 24 solar terms. The raw value is the key
 * that the other forms build on: the recurrence string puts a prefix before it, and JSON and the
 * hash use it unchanged. The parsers for raw values and recurrence strings accept exact text only,
 * while matching searches free text for a Chinese name.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string_view>

#include "KelvoCore/Dates/SolarTerm.hpp"
#include "KelvoCore/Dates/Recurrence.hpp"
#include "StringEnumerationPrinting.hpp"

namespace kelvo {
namespace {

TEST(SolarTermNameTests, CasesRunFromXiaohanWithTheirNamesAndSeasons) {
    // The position in this table is the term's index. Seasons do not start at index 0: the two
    // cold terms at 0 and 1 belong to the winter that ends the cycle, and spring begins with
    // lichun at 2.
    const struct {
        std::string_view raw;
        std::string_view name;
        std::string_view season;
    } expected[] = {
        {"xiaohan", "小寒", "冬季"}, {"dahan", "大寒", "冬季"},       {"lichun", "立春", "春季"},
        {"yushui", "雨水", "春季"},  {"jingzhe", "惊蛰", "春季"},     {"chunfen", "春分", "春季"},
        {"qingming", "清明", "春季"}, {"guyu", "谷雨", "春季"},        {"lixia", "立夏", "夏季"},
        {"xiaoman", "小满", "夏季"}, {"mangzhong", "芒种", "夏季"},   {"xiazhi", "夏至", "夏季"},
        {"xiaoshu", "小暑", "夏季"}, {"dashu", "大暑", "夏季"},       {"liqiu", "立秋", "秋季"},
        {"chushu", "处暑", "秋季"},  {"bailu", "白露", "秋季"},       {"qiufen", "秋分", "秋季"},
        {"hanlu", "寒露", "秋季"},   {"shuangjiang", "霜降", "秋季"}, {"lidong", "立冬", "冬季"},
        {"xiaoxue", "小雪", "冬季"}, {"daxue", "大雪", "冬季"},       {"dongzhi", "冬至", "冬季"},
    };
    const auto terms = SolarTerm::allCases();
    // Has to stop the test on a mismatch, because the loop uses the same index for both lists and
    // could read past the end of the table.
    ASSERT_EQ(terms.size(), std::size(expected));
    for (std::size_t index = 0; index < terms.size(); ++index) {
        const SolarTerm term = terms[index];
        EXPECT_EQ(term.index(), static_cast<int>(index));
        EXPECT_EQ(term.rawValue(), expected[index].raw);
        EXPECT_EQ(term.id(), expected[index].raw);
        EXPECT_EQ(term.name(), expected[index].name) << term.rawValue();
        EXPECT_EQ(term.season(), expected[index].season) << term.rawValue();
        EXPECT_EQ(SolarTerm::fromRawValue(expected[index].raw), term);
    }
}

TEST(SolarTermNameTests, RecurrenceStringRoundTripsForEveryTerm) {
    EXPECT_EQ(SolarTerm(SolarTerm::lichun).recurrenceRaw(), "solarTerm:lichun");
    for (const SolarTerm term : SolarTerm::allCases()) {
        EXPECT_EQ(SolarTerm::fromRecurrenceRaw(term.recurrenceRaw()), term) << term.rawValue();
        // decode yields the same kind for every term; which term is meant comes only from
        // fromRecurrenceRaw.
        EXPECT_EQ(Recurrence::decode(term.recurrenceRaw()), Recurrence::solarTerm) << term.rawValue();
    }
}

TEST(SolarTermNameTests, RecurrenceParserIsExact) {
    // Case, spaces and extra colons all count. Even a bare "lichun", which is a valid raw value,
    // is refused here because the prefix is missing.
    for (const std::string_view raw : {"solarTerm:Lichun", "solarTerm:", "solarterm:lichun", "SolarTerm:lichun",
                                       "solarTerm:lichun:", "solarTerm:lichun:extra", "solarTerm: lichun",
                                       "solarTerm:lichun ", "solarTerm", "lichun", ":lichun", ""}) {
        EXPECT_EQ(SolarTerm::fromRecurrenceRaw(raw), std::nullopt) << '"' << raw << '"';
    }
    EXPECT_EQ(SolarTerm::fromRawValue("Lichun"), std::nullopt);
    // The Chinese name is not a raw value either; matching is what recognises it.
    EXPECT_EQ(SolarTerm::fromRawValue("立春"), std::nullopt);
}

TEST(SolarTermNameTests, MatchingFindsTheLowestIndexedNameInAText) {
    // The lowest index wins, not the first place in the text: 大寒 is written first in the first
    // case, but 小寒 has index 0 and 大寒 index 1. A name must appear whole, so 寒 alone or 立春 with a
    // space inside finds nothing.
    const struct {
        std::string_view text;
        std::optional<SolarTerm> expected;
    } cases[] = {
        {"大寒与小寒", SolarTerm::xiaohan},
        {"今天大寒", SolarTerm::dahan},
        {"冬至", SolarTerm::dongzhi},
        {"清明节踏青，谷雨前后", SolarTerm::qingming},
        {"Happy 霜降!", SolarTerm::shuangjiang},
        {"白\xEF\xA4\xB8", SolarTerm::bailu},  // 露 written as its compatibility ideograph U+F938
        {"寒", std::nullopt},
        {"立 春", std::nullopt},
        {"lichun", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        // The compatibility form of 露 has different bytes from the usual one, so a plain byte
        // search would miss 白露 in that case.
        EXPECT_EQ(SolarTerm::matching(text), expected) << '"' << text << '"';
    }
}

TEST(SolarTermNameTests, SeasonalOrderStartsInSpringAndEndsWithTheTwoColdTerms) {
    const auto order = SolarTerm::seasonalOrder();
    ASSERT_EQ(order.size(), 24u);
    EXPECT_EQ(order.front(), SolarTerm::lichun);
    EXPECT_EQ(order[21], SolarTerm::dongzhi);
    EXPECT_EQ(order[22], SolarTerm::xiaohan);
    EXPECT_EQ(order[23], SolarTerm::dahan);
    // The order starts at index 2 and rises by one, so position 21 holds 2 + 21 = 23, dongzhi. The
    // loop ends there because the next step wraps from 23 to 0.
    for (std::size_t index = 1; index < 22; ++index) {
        EXPECT_EQ(order[index].index(), order[index - 1].index() + 1);
    }
}

TEST(SolarTermNameTests, JsonAndHashFollowTheRawValue) {
    EXPECT_EQ(SolarTerm(SolarTerm::guyu).toJson(), json::Value("guyu"));
    EXPECT_EQ(SolarTerm::fromJson(json::Value("guyu")), SolarTerm::guyu);
    // JSON holds the bare raw value, so the recurrence form is refused, with an exception and not
    // with nullopt.
    EXPECT_THROW(SolarTerm::fromJson(json::Value("solarTerm:guyu")), json::DecodingError);
    // The hash must equal that of the raw text, not that of the index.
    EXPECT_EQ(std::hash<SolarTerm>{}(SolarTerm::guyu), std::hash<std::string_view>{}("guyu"));
}

}  // namespace
}  // namespace kelvo
