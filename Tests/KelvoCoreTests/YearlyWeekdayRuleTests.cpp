/*
 * Checks a yearly rule made of a month, an ordinal and a weekday, such as the second Sunday of
 * May, through the forms it takes: a date in a given year and zone, raw text, JSON and a Chinese
 * name. The entrances differ in strictness. Raw text with a value out of range gives no rule,
 * while JSON and direct construction keep such values and leave it to the date and the name to
 * answer for them. Most tests are tables walked by one loop, so a new case is one more row.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string_view>

#include "KelvoCore/Dates/YearlyWeekdayRule.hpp"
#include "TestSupport.hpp"

namespace kelvo {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the rule's own
// namespace; inside the unnamed one below it would not be found. The raw text suits failure
// messages because it is written for invalid values too.
void PrintTo(const YearlyWeekdayRule& rule, std::ostream* stream) {
    *stream << rule.rawValue();
}

namespace {

using testing::utcDate;

// Weekdays count from Sunday as 1 to Saturday as 7. Tuesday and Wednesday appear in the tables as
// plain 3 and 4.
constexpr int sunday = 1, monday = 2, thursday = 5, friday = 6, saturday = 7;

// An ordinal from 1 to 5 counts from the start of the month and -1 means the last one. February
// 2024 starts on a Thursday, so the fifth is 1 + 28 = 29; in 2023 the Thursdays are 2, 9, 16 and
// 23, and a fifth does not exist. Years 1 and 9999 still give a date, 0 and 10000 do not.
TEST(YearlyWeekdayRuleTests, DateIsTheNthOrLastWeekdayOfTheMonth) {
    const struct {
        YearlyWeekdayRule rule;
        std::int64_t year;
        // Empty both for a rule out of range and for a valid rule whose day is absent in that
        // year.
        std::optional<Date> expected;
    } cases[] = {
        {{2, 5, thursday}, 2024, utcDate(2024, 2, 29)},
        {{2, 5, thursday}, 2023, std::nullopt},  // no fifth Thursday, and no fallback to the last
        {{5, -1, monday}, 2024, utcDate(2024, 5, 27)},
        {{5, 2, sunday}, 2024, utcDate(2024, 5, 12)},
        {{5, 2, sunday}, 2025, utcDate(2025, 5, 11)},
        {{1, 1, sunday}, 2023, utcDate(2023, 1, 1)},    // the month starts on the weekday
        {{3, -1, sunday}, 2024, utcDate(2024, 3, 31)},  // the last weekday is the month's last day
        {{2, -1, thursday}, 2024, utcDate(2024, 2, 29)},
        {{2, -1, thursday}, 2023, utcDate(2023, 2, 23)},
        {{12, -1, saturday}, 2024, utcDate(2024, 12, 28)},
        {{1, 1, monday}, 1, utcDate(1, 1, 1)},
        {{12, -1, friday}, 9999, utcDate(9999, 12, 31)},
        {{1, 1, monday}, 0, std::nullopt},
        {{1, 1, monday}, 10000, std::nullopt},
        {{13, 1, monday}, 2024, std::nullopt},
        {{0, 1, monday}, 2024, std::nullopt},
        {{5, 0, monday}, 2024, std::nullopt},
        {{5, 6, monday}, 2024, std::nullopt},
        {{5, -2, monday}, 2024, std::nullopt},
        {{5, 1, 0}, 2024, std::nullopt},
        {{5, 1, 8}, 2024, std::nullopt},
    };
    for (const auto& [rule, year, expected] : cases) {
        // A mismatch does not end the loop, so the message has to name the row by rule and year.
        EXPECT_EQ(rule.date(year, TimeZone::utc()), expected) << rule.rawValue() << " in " << year;
    }
}

// The same calendar day is a different instant in each zone: midnight of 12 May 2024 is 16:00 UTC
// on 11 May in Shanghai and 04:00 UTC on 12 May in New York.
TEST(YearlyWeekdayRuleTests, DateIsMidnightInTheRequestedZone) {
    const YearlyWeekdayRule rule{5, 2, sunday};
    EXPECT_EQ(rule.date(2024, testing::zone("Asia/Shanghai")), testing::offsetDate(8, 2024, 5, 12));
    // New York is on daylight time in May: UTC-4.
    EXPECT_EQ(rule.date(2024, testing::zone("America/New_York")), testing::offsetDate(-4, 2024, 5, 12));
}

TEST(YearlyWeekdayRuleTests, RawValueRoundTripsWithASignedOrdinal) {
    const YearlyWeekdayRule lastMondayOfMay{5, -1, monday};
    // The pieces after the prefix are month, ordinal and weekday, in that order; a minus sign
    // belongs to its number and does not separate anything.
    EXPECT_EQ(lastMondayOfMay.rawValue(), "yearlyWeekday:5:-1:2");
    EXPECT_EQ(YearlyWeekdayRule::fromRawValue(lastMondayOfMay.rawValue()), lastMondayOfMay);
    // Written for any values, valid or not.
    EXPECT_EQ((YearlyWeekdayRule{13, 0, 8}).rawValue(), "yearlyWeekday:13:0:8");
}

// A plus sign and leading zeros are accepted, so several texts can mean one rule: "+5:2:1" and
// "05:+2:01" both give {5, 2, 1}. Spaces, empty pieces, a fifth piece and a prefix in other letter
// case are refused, and a number too large to hold gives no rule instead of wrapping into range.
TEST(YearlyWeekdayRuleTests, ParsesExactlyFourPiecesWithAValidRule) {
    const struct {
        std::string_view raw;
        std::optional<YearlyWeekdayRule> expected;
    } cases[] = {
        {"yearlyWeekday:5:-1:2", YearlyWeekdayRule{5, -1, 2}},
        {"yearlyWeekday:+5:2:1", YearlyWeekdayRule{5, 2, 1}},
        {"yearlyWeekday:05:+2:01", YearlyWeekdayRule{5, 2, 1}},
        {"yearlyWeekday:12:5:7", YearlyWeekdayRule{12, 5, 7}},
        {"yearlyWeekday:5: 2:1", std::nullopt},
        {"yearlyWeekday:5:2:1 ", std::nullopt},
        {"yearlyWeekday:5:2:1:3", std::nullopt},
        {"yearlyWeekday:5:2:1:", std::nullopt},
        {"yearlyWeekday:5:2", std::nullopt},
        {"yearlyWeekday:5::1", std::nullopt},
        {"yearlyWeekday:5:-:1", std::nullopt},
        {"YearlyWeekday:5:2:1", std::nullopt},
        {"yearlyweekday:5:2:1", std::nullopt},
        {":5:2:1", std::nullopt},
        {"yearlyWeekday:13:2:1", std::nullopt},
        {"yearlyWeekday:0:2:1", std::nullopt},
        {"yearlyWeekday:5:0:1", std::nullopt},
        {"yearlyWeekday:5:6:1", std::nullopt},
        {"yearlyWeekday:5:-2:1", std::nullopt},
        {"yearlyWeekday:5:2:0", std::nullopt},
        {"yearlyWeekday:5:2:8", std::nullopt},
        {"yearlyWeekday:99999999999999999999:2:1", std::nullopt},
        {"yearlyWeekday", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [raw, expected] : cases) {
        // The quotes make a trailing space or an empty text visible in the message.
        EXPECT_EQ(YearlyWeekdayRule::fromRawValue(raw), expected) << '"' << raw << '"';
    }
}

TEST(YearlyWeekdayRuleTests, JsonFormKeepsOutOfRangeFieldsAsDecoded) {
    const YearlyWeekdayRule rule{5, -1, monday};
    EXPECT_EQ(rule.toJson(), json::parse(R"({"month":5,"ordinal":-1,"weekday":2})"));
    EXPECT_EQ(YearlyWeekdayRule::fromJson(rule.toJson()), rule);

    // Three fields out of range and one unknown key: decoding keeps the former and passes over the
    // latter, so the caller has to ask isValid().
    const auto odd = YearlyWeekdayRule::fromJson(json::parse(R"({"month":0,"ordinal":6,"weekday":8,"note":"x"})"));
    EXPECT_EQ(odd, (YearlyWeekdayRule{0, 6, 8}));
    EXPECT_FALSE(odd.isValid());
    EXPECT_EQ(odd.date(2024, TimeZone::utc()), std::nullopt);
    EXPECT_EQ(odd.displayName(), "无效日期规则");

    // Returns nothing when decoding succeeds, so an input accepted by mistake fails the comparison
    // below.
    const auto failure = [](std::string_view text) -> std::optional<json::DecodingError::Kind> {
        try {
            YearlyWeekdayRule::fromJson(json::parse(text), "rule");
        } catch (const json::DecodingError& error) {
            return error.kind();
        }
        return std::nullopt;
    };
    // The kinds tell the causes apart: a missing key, a value of the wrong JSON type, and a number
    // that is not whole, as 5.5. The raw text form is refused here as a wrong type, since an
    // object is expected.
    EXPECT_EQ(failure(R"({"month":5,"ordinal":1})"), json::DecodingError::Kind::keyNotFound);
    EXPECT_EQ(failure(R"({"month":"5","ordinal":1,"weekday":2})"), json::DecodingError::Kind::typeMismatch);
    EXPECT_EQ(failure(R"({"month":5.5,"ordinal":1,"weekday":2})"), json::DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(failure(R"("yearlyWeekday:5:1:2")"), json::DecodingError::Kind::typeMismatch);
}

// Chinese weekday names number Monday as one, so the numeral is one less than the stored value: 3
// is written 星期二. Sunday, stored as 1, has its own word. An invalid month, ordinal or weekday
// gives the same fixed text.
TEST(YearlyWeekdayRuleTests, DisplayNameDescribesTheRuleInChinese) {
    const struct {
        YearlyWeekdayRule rule;
        std::string_view expected;
    } cases[] = {
        {{5, 2, sunday}, "每年 5 月第二个星期日"},
        {{5, -1, monday}, "每年 5 月最后一个星期一"},
        {{11, 4, thursday}, "每年 11 月第四个星期四"},
        {{12, 5, saturday}, "每年 12 月第五个星期六"},
        {{1, 1, 3}, "每年 1 月第一个星期二"},
        {{6, 3, 4}, "每年 6 月第三个星期三"},
        {{9, 1, friday}, "每年 9 月第一个星期五"},
        {{0, 1, sunday}, "无效日期规则"},
        {{13, 1, sunday}, "无效日期规则"},
        {{5, 6, sunday}, "无效日期规则"},
        {{5, 0, sunday}, "无效日期规则"},
        {{5, -1, 8}, "无效日期规则"},
        {{5, 1, 0}, "无效日期规则"},
    };
    for (const auto& [rule, expected] : cases) {
        // Invalid rules share one display text, so the raw value is what identifies the row.
        EXPECT_EQ(rule.displayName(), expected) << rule.rawValue();
    }
}

}  // namespace
}  // namespace kelvo
