/*
 * Pins the UTC text form of dates in both directions, from a date to its text and back, and in the
 * JSON layer built on it. A fixed table sets the exact texts, random instants check the round trip
 * and the buffer form against the string form, and two lists of bad input check the refusals. The
 * plain functions answer a bad date or text with no value, while the JSON ones throw an encoding
 * or decoding error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "KelvoCore/Support/InternetDateTime.hpp"
#include "TestSupport.hpp"

namespace kelvo {
namespace {

using testing::utcDate;

TEST(InternetDateTimeTests, WritesTheWholeSecondInUTCInTheProlepticCalendar) {
    const struct {
        Date date;
        const char* text;
    } cases[] = {
        {utcDate(2024, 1, 15, 8, 30, 5), "2024-01-15T08:30:05Z"},
        {Date(0), "2001-01-01T00:00:00Z"},
        // The fraction is dropped toward the past, before 1970 as after it.
        {utcDate(2024, 1, 15, 8, 30, 5).addingTimeInterval(0.999), "2024-01-15T08:30:05Z"},
        {Date::fromSecondsSince1970(-0.25), "1969-12-31T23:59:59Z"},
        // No Julian switch: 1582-10-10 exists.
        {utcDate(1582, 10, 10), "1582-10-10T00:00:00Z"},
        {utcDate(1, 1, 1), "0001-01-01T00:00:00Z"},
        {utcDate(0, 12, 31, 23, 59, 59), "0000-12-31T23:59:59Z"},
        {utcDate(2000, 2, 29, 12), "2000-02-29T12:00:00Z"},
        {utcDate(9999, 12, 31, 23, 59, 59), "9999-12-31T23:59:59Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(internetDateTimeText(c.date), std::optional<std::string>(c.text)) << c.text;
        // Reading back gives the floor of the date, not the date itself. The floor may be taken
        // from the 2001 reference date because that lies on a whole second of the 1970 count too:
        // -0.25 s since 1970 becomes -1 s, which is 23:59:59 of the day before.
        EXPECT_EQ(parseInternetDateTime(c.text), Date(std::floor(c.date.timeIntervalSinceReferenceDate()))) << c.text;
    }
}

// Any instant of the four-digit years: its text reads back to its whole second, and the buffer the
// writers copy holds the same text.
TEST(InternetDateTimeTests, EveryInstantReadsBackFromItsText) {
    std::mt19937_64 random(9999);
    const double first = utcDate(0, 1, 1).timeIntervalSince1970();
    // The distribution leaves out its upper bound, so the 0.999 lets draws fall inside the last
    // second of 9999 without reaching year 10000.
    const double last = utcDate(9999, 12, 31, 23, 59, 59).timeIntervalSince1970() + 0.999;
    std::uniform_real_distribution<double> seconds(first, last);
    for (int trial = 0; trial < 20'000; ++trial) {
        const Date date = Date::fromSecondsSince1970(seconds(random));
        const auto text = internetDateTimeText(date);
        ASSERT_TRUE(text) << date.timeIntervalSince1970();
        EXPECT_EQ(parseInternetDateTime(*text), Date::fromSecondsSince1970(std::floor(date.timeIntervalSince1970())))
            << *text;
        const auto characters = json::internetDateTimeValueCharacters(date);
        EXPECT_EQ(std::string(characters.data(), characters.size()), *text);
    }
}

TEST(InternetDateTimeTests, HasNoTextForDatesOutsideFourDigitYearsOrNotFinite) {
    // The first two dates lie one second outside the range on either side. The last is finite but
    // far beyond a 64-bit count of seconds, so the range has to be settled before any conversion
    // to an integer, which would be undefined.
    for (const Date date : {utcDate(-1, 12, 31, 23, 59, 59), utcDate(10000, 1, 1), Date(std::nan("")),
                            Date(std::numeric_limits<double>::infinity()), Date(-1e300)}) {
        EXPECT_EQ(internetDateTimeText(date), std::nullopt) << date.timeIntervalSinceReferenceDate();
        EXPECT_THROW(json::internetDateTimeValue(date), json::EncodingError);
        EXPECT_THROW(json::internetDateTimeValueCharacters(date), json::EncodingError);
    }
}

TEST(InternetDateTimeTests, ReadsOnlyTheUTCFormAtWholeSeconds) {
    for (const char* text : {
             "2024-01-15T08:30:05",        // no zone
             "2024-01-15T08:30:05+08:00",  // an offset
             "2024-01-15T08:30:05.5Z",     // a fraction
             "2024-01-15t08:30:05z",       // lower-case letters
             "2024-01-15 08:30:05Z",       // a blank for the T
             "2024-1-15T08:30:05Z",        // a short month
             "+2024-01-15T08:30:05Z",      // a sign
             "2023-02-29T00:00:00Z",       // no such day
             "1900-02-29T00:00:00Z",       // not a leap year
             "2024-13-01T00:00:00Z",
             "2024-00-01T00:00:00Z",
             "2024-04-31T00:00:00Z",
             "2024-01-15T24:00:00Z",
             "2024-01-15T23:60:00Z",
             "2024-01-15T23:59:60Z",  // leap seconds are not kept
             "２０２４-01-15T08:30:05Z",
             "",
         }) {
        EXPECT_EQ(parseInternetDateTime(text), std::nullopt) << text;
    }
    EXPECT_THROW(json::readInternetDateTime(json::Value(757382400.0), "createdAt"), json::DecodingError);
    try {
        json::readInternetDateTime(json::Value("yesterday"), "events[0].createdAt");
        // Without this a read that throws nothing would pass, since the checks below run only in
        // the handler.
        ADD_FAILURE() << "expected a decoding error";
    } catch (const json::DecodingError& error) {
        // Text that is no date counts as corrupt data, and the error carries the caller's path
        // unchanged, index included.
        EXPECT_EQ(error.kind(), json::DecodingError::Kind::dataCorrupted);
        EXPECT_EQ(error.path(), "events[0].createdAt");
    }
}

}  // namespace
}  // namespace kelvo
