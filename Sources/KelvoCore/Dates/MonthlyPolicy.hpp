#pragma once

#include <array>
#include <string_view>

#include "KelvoCore/Support/StringEnumeration.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

// How a monthly repetition chooses its day.
class MonthlyPolicy : public StringEnumeration<MonthlyPolicy> {
public:
    enum class Case { fixedDay, monthEnd };
    using enum Case;
    static constexpr std::array<std::string_view, 2> rawValues{"fixedDay", "monthEnd"};

    constexpr MonthlyPolicy(Case value) : StringEnumeration(value) {}
    constexpr operator Case() const { return caseValue(); }

    std::string_view displayName() const;
    std::string_view explanation() const;
    // The repetition string of a monthly day with this policy.
    std::string_view recurrenceRaw() const;
    // The policy a stored repetition string names: month end only for exactly its qualified form.
    static MonthlyPolicy fromRecurrenceRaw(std::string_view raw);

    // Whether the date is the last day of its month in the zone; false outside the supported range.
    static bool isLastDay(Date date, const TimeZone& timeZone);
};

}  // namespace kelvo
