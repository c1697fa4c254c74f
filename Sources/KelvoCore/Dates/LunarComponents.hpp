#pragma once

#include <optional>
#include <string>

#include "KelvoCore/Support/Json.hpp"

namespace kelvo {

// A Chinese lunar date. `year` is the year within the 60-year cycle (1 = 1984's place);
// `era` numbers the cycle as the platform's Chinese calendar does (78 for 1984–2043).
struct LunarComponents {
    int year = 0;
    std::optional<int> era;
    int month = 0;
    int day = 0;
    bool isLeapMonth = false;

    LunarComponents() = default;
    LunarComponents(int year, int month, int day, bool isLeapMonth, std::optional<int> era = std::nullopt)
        : year(year), era(era), month(month), day(day), isLeapMonth(isLeapMonth) {}

    bool operator==(const LunarComponents&) const = default;

    // Keys "year", "era", "month", "day", "isLeapMonth"; "era" only when present.
    json::Value toJson() const;
    static LunarComponents fromJson(const json::Value& value, const std::string& path = "");
};

}  // namespace kelvo
