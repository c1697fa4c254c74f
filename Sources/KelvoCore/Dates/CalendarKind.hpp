#pragma once

#include <array>
#include <string_view>

#include "KelvoCore/Support/StringEnumeration.hpp"

namespace kelvo {

// Whether a day's date is a Gregorian (solar) date or a Chinese lunar month and day.
class CalendarKind : public StringEnumeration<CalendarKind> {
public:
    enum class Case { solar, lunar };
    using enum Case;
    static constexpr std::array<std::string_view, 2> rawValues{"solar", "lunar"};

    constexpr CalendarKind(Case value) : StringEnumeration(value) {}
    constexpr operator Case() const { return caseValue(); }
};

}  // namespace kelvo
