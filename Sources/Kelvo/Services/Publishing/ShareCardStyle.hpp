#pragma once

#include <array>
#include <string_view>

#include "KelvoCore/Support/StringEnumeration.hpp"

namespace kelvo {

// The four looks of a share card; the card view gives each its palette and layout.
class ShareCardStyle : public StringEnumeration<ShareCardStyle> {
public:
    enum class Case { paper, sage, night, sand };
    using enum Case;
    static constexpr std::array<std::string_view, 4> rawValues{"paper", "sage", "night", "sand"};

    constexpr ShareCardStyle(Case value) : StringEnumeration(value) {}
    constexpr operator Case() const { return caseValue(); }
};

}  // namespace kelvo
