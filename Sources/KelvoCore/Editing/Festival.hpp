#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "KelvoCore/Editing/FestivalSection.hpp"
#include "KelvoCore/Dates/YearlyWeekdayRule.hpp"
#include "KelvoCore/Model/EventIcon.hpp"
#include "KelvoCore/Support/Json.hpp"

namespace kelvo {

// One ready-made day of the festival library, as the library file holds it.
struct Festival {
    std::string id;
    std::string name;
    // Exactly "lunar" for a Chinese lunar date; any other text means a Gregorian date.
    std::string calendarKind;
    std::int64_t month = 0;
    std::int64_t day = 0;
    std::string emoji;
    std::optional<std::string> note;
    // When present, the date rule instead of month and day.
    std::optional<YearlyWeekdayRule> weekdayRule;
    // Absent: the section follows from the calendar kind.
    std::optional<FestivalSection> section;

    bool isLunar() const { return calendarKind == "lunar"; }
    FestivalSection librarySection() const;
    // Chosen from the name, as for a day without a chosen icon; the emoji plays no part.
    EventIcon icon() const;
    // "农历 正月十五", "公历 10 月 1 日", or the weekday rule's description.
    std::string ruleLabel() const;

    // Keys as the field names; the optional ones written only when present. Unknown keys are
    // ignored; a missing required key, a wrong type or an unknown section fails.
    json::Value toJson() const;
    static Festival fromJson(const json::Value& value, const std::string& path = "");

    bool operator==(const Festival&) const = default;
};

}  // namespace kelvo
