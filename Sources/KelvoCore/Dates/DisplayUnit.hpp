#pragma once

#include <array>
#include <string_view>

#include "KelvoCore/Support/StringEnumeration.hpp"

namespace kelvo {

// The unit in which a countdown number is shown.
class DisplayUnit : public StringEnumeration<DisplayUnit> {
public:
    enum class Case { day, week, month, year };
    using enum Case;
    static constexpr std::array<std::string_view, 4> rawValues{"day", "week", "month", "year"};

    constexpr DisplayUnit(Case value) : StringEnumeration(value) {}
    constexpr operator Case() const { return caseValue(); }

    std::string_view displayName() const;
};

}  // namespace kelvo
