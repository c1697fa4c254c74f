#pragma once

#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

#include "KelvoCore/Dates/SolarTerm.hpp"
#include "KelvoCore/Editing/Festival.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

// The kept days by date rule, so that each row of the library asks once instead of scanning every
// day: the answers equal FestivalImporter::matches and a term day's own term. Building costs one
// look per day.
class FestivalAddedIndex {
public:
    FestivalAddedIndex() = default;
    FestivalAddedIndex(const std::vector<EventReference>& days, const TimeZone& zone);

    bool holds(const Festival& festival) const;
    bool holds(SolarTerm term) const;

private:
    using MonthDay = std::pair<std::int64_t, std::int64_t>;
    // Lunar month and day of lunar-yearly lunar days.
    std::set<MonthDay> lunar_;
    // Month and day, in the zone, of yearly solar days.
    std::set<MonthDay> yearly_;
    // Weekday rules, with whether the day holding them is lunar.
    std::set<std::tuple<bool, std::int64_t, std::int64_t, std::int64_t>> weekdayRules_;
    std::set<SolarTerm::Case> terms_;
};

}  // namespace kelvo
