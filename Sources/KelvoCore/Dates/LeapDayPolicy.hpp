#pragma once

#include <array>
#include <string_view>

#include "KelvoCore/Support/StringEnumeration.hpp"

namespace kelvo {

// How a yearly Gregorian repetition on 29 February behaves in common years.
class LeapDayPolicy : public StringEnumeration<LeapDayPolicy> {
public:
    enum class Case { exactDate, februaryEnd };
    using enum Case;
    static constexpr std::array<std::string_view, 2> rawValues{"exactDate", "februaryEnd"};

    constexpr LeapDayPolicy(Case value) : StringEnumeration(value) {}
    constexpr operator Case() const { return caseValue(); }

    std::string_view displayName() const;
    std::string_view explanation() const;
    // The repetition string of a yearly day with this policy.
    std::string_view recurrenceRaw() const;
    // The policy a stored repetition string names: February end only for exactly its qualified form.
    static LeapDayPolicy fromRecurrenceRaw(std::string_view raw);
};

}  // namespace kelvo
