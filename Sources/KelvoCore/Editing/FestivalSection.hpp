#pragma once

#include <array>
#include <string_view>

#include "KelvoCore/Support/StringEnumeration.hpp"

namespace kelvo {

// The sections of the festival library, in the order the picker shows them.
class FestivalSection : public StringEnumeration<FestivalSection> {
public:
    enum class Case { lunar, solar, commemoration, terms };
    using enum Case;
    static constexpr std::array<std::string_view, 4> rawValues{"lunar", "solar", "commemoration", "terms"};

    constexpr FestivalSection(Case value) : StringEnumeration(value) {}
    constexpr operator Case() const { return caseValue(); }

    std::string_view id() const { return rawValue(); }
    std::string_view title() const;
    std::string_view subtitle() const;
};

}  // namespace kelvo
