#pragma once

#include <array>
#include <string_view>

#include "KelvoCore/Support/StringEnumeration.hpp"

namespace kelvo {

// How a countdown is drawn: as text, or as the progress from a start date toward the occurrence.
class DisplayStyle : public StringEnumeration<DisplayStyle> {
public:
    enum class Case { text, bar, ring, percent };
    using enum Case;
    static constexpr std::array<std::string_view, 4> rawValues{"text", "bar", "ring", "percent"};

    constexpr DisplayStyle(Case value) : StringEnumeration(value) {}
    constexpr operator Case() const { return caseValue(); }

    std::string_view displayName() const;
    // The progress styles draw the way from a start date to the occurrence.
    bool needsStartDate() const { return *this != text; }
};

}  // namespace kelvo
