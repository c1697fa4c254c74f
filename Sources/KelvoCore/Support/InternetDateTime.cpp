/*
 * Converts instants to and from the fixed 20-character UTC text. Writing rounds down to a whole
 * second, splits it into a day count and a second of the day, and lets the civil calendar name the
 * day; parsing checks the form and then runs the same sum backwards. The JSON functions add only
 * the errors, on top of the plain ones that answer with an empty optional.
 */
#include "KelvoCore/Support/InternetDateTime.hpp"

#include <cmath>
#include <cstdint>

#include "KelvoCore/Support/CivilDate.hpp"

namespace kelvo {
namespace {

constexpr std::int64_t secondsPerDay = 86400;

constexpr std::int64_t firstSecond = daysFromCivil(0, 1, 1) * secondsPerDay;
constexpr std::int64_t firstCommonEraSecond = daysFromCivil(1, 1, 1) * secondsPerDay;
// One second before year 10000 begins, which is 9999-12-31T23:59:59.
constexpr std::int64_t lastSecond = daysFromCivil(10000, 1, 1) * secondsPerDay - 1;

// The caller has to make sure that the text reaches to `position + count`. A sign or a space is
// refused like any other character that is no digit.
std::optional<int> digits(std::string_view text, std::size_t position, std::size_t count) {
    int value = 0;
    for (std::size_t i = position; i < position + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::optional<std::array<char, 20>> internetDateTimeCharacters(Date date) {
    // Rounded down, not toward zero: half a second before 1970 lies in 1969-12-31T23:59:59.
    const double seconds = std::floor(date.timeIntervalSince1970());
    // Tested while still a double, because converting one that does not fit an integer is
    // undefined.
    if (!std::isfinite(seconds) || seconds < static_cast<double>(firstSecond) ||
        seconds > static_cast<double>(lastSecond)) {
        return std::nullopt;
    }
    const auto whole = static_cast<std::int64_t>(seconds);
    // Division that rounds down for negative values too. Second -1 gives (-1 - 86399) / 86400 =
    // -1, the day before 1970, and leaves 86399 as the second of the day, 23:59:59.
    const std::int64_t days = (whole >= 0 ? whole : whole - (secondsPerDay - 1)) / secondsPerDay;
    const std::int64_t secondOfDay = whole - days * secondsPerDay;
    const CivilDate civil = civilFromDays(days);
    // Written digit by digit: a backup holds three dates a day, and the formatted print was most of
    // its writing time.
    std::array<char, 20> text{'0', '0', '0', '0', '-', '0', '0', '-', '0', '0',
                              'T', '0', '0', ':', '0', '0', ':', '0', '0', 'Z'};
    const auto put = [&text](std::size_t end, std::size_t digits, std::int64_t value) {
        // Fills the field from its last digit to its first, `end` being one past it, so short
        // values get leading zeros: year 33 comes out as "0033".
        for (std::size_t at = end; at > end - digits; value /= 10) text[--at] = static_cast<char>('0' + value % 10);
    };
    put(4, 4, civil.year);
    put(7, 2, civil.month);
    put(10, 2, civil.day);
    put(13, 2, secondOfDay / 3600);
    put(16, 2, secondOfDay / 60 % 60);
    put(19, 2, secondOfDay % 60);
    return text;
}

std::optional<std::string> internetDateTimeText(Date date) {
    const auto text = internetDateTimeCharacters(date);
    if (!text) return std::nullopt;
    return std::string(text->data(), text->size());
}

bool hasCommonEraInternetDateTimeText(Date date) {
    // No separate test for finiteness is needed: NaN fails both comparisons and each infinity
    // fails one.
    const double seconds = std::floor(date.timeIntervalSince1970());
    return seconds >= static_cast<double>(firstCommonEraSecond) && seconds <= static_cast<double>(lastSecond);
}

std::optional<Date> parseInternetDateTime(std::string_view text) {
    // yyyy-MM-ddTHH:mm:ssZ
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z') {
        return std::nullopt;
    }
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    // The month is tested before the day because `daysInMonth` looks its length up by month.
    // 2023-02-29 is refused, and so is a leap second written as 60.
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23 || *minute > 59 ||
        *second > 59) {
        return std::nullopt;
    }
    // For "1970-01-02T00:00:01Z" this is 1 * 86400 + 0 + 0 + 1 = 86401.
    const std::int64_t seconds = daysFromCivil(*year, *month, *day) * secondsPerDay + *hour * 3600 + *minute * 60 +
                                 *second;
    return Date::fromSecondsSince1970(static_cast<double>(seconds));
}

namespace json {

std::array<char, 20> internetDateTimeValueCharacters(Date date) {
    if (const auto text = internetDateTimeCharacters(date)) return *text;
    throw EncodingError("a date that is not finite or lies outside the years 0000 to 9999 has no ISO 8601 text");
}

Value internetDateTimeValue(Date date) {
    const auto text = internetDateTimeValueCharacters(date);
    return std::string(text.data(), text.size());
}

Date readInternetDateTime(const Value& value, const std::string& path) {
    const std::string text = readString(value, path);
    // Null and values that are not strings have already thrown in `readString`, so what fails here
    // is the text itself.
    if (auto date = parseInternetDateTime(text)) return *date;
    throw DecodingError(DecodingError::Kind::dataCorrupted, path, "expected an ISO 8601 date in UTC at whole seconds");
}

}  // namespace json

}  // namespace kelvo
