/*
 * A string-backed enumeration whose cases, raw values and labels in displayName() are parallel
 * lists, so a new order must take the same position in all three.
 */
#pragma once

#include <array>
#include <string_view>

#include "KelvoCore/Support/StringEnumeration.hpp"

namespace kelvo {

// The order of the day list.
class SortMode : public StringEnumeration<SortMode> {
public:
    enum class Case { daysAsc, daysDesc, manual };
    using enum Case;
    static constexpr std::array<std::string_view, 3> rawValues{"daysAsc", "daysDesc", "manual"};

    constexpr SortMode(Case value) : StringEnumeration(value) {}
    constexpr operator Case() const { return caseValue(); }

    std::string_view displayName() const;
};

}  // namespace kelvo
