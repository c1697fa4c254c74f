#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

// A yearly date fixed by weekday: the n-th (or last) given weekday of a Gregorian month, such as
// the second Sunday of May. The fields are stored unchecked; an out-of-range rule gives no date
// and the invalid description.
struct YearlyWeekdayRule {
    std::int64_t month = 0;    // 1 to 12
    std::int64_t ordinal = 0;  // 1 to 5, or -1 for the last
    std::int64_t weekday = 0;  // 1 = Sunday ... 7 = Saturday

    bool isValid() const;

    // "yearlyWeekday:<month>:<ordinal>:<weekday>" in decimal, written for any field values.
    std::string rawValue() const;
    // Exactly that form with a valid rule; each number may carry a sign.
    static std::optional<YearlyWeekdayRule> fromRawValue(std::string_view raw);

    // {"month", "ordinal", "weekday"}; decoding does not check the ranges.
    json::Value toJson() const;
    static YearlyWeekdayRule fromJson(const json::Value& value, const std::string& path = "");

    // The start of the rule's day in that year and zone; absent for an invalid rule, a year outside
    // 1...9999, or a fifth weekday that the month does not have.
    std::optional<Date> date(std::int64_t year, const TimeZone& timeZone) const;

    // "每年 5 月第二个星期日", or "无效日期规则" for an invalid rule.
    std::string displayName() const;

    bool operator==(const YearlyWeekdayRule&) const = default;
};

}  // namespace kelvo
