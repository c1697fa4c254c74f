#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "KelvoCore/Model/StringEnumeration.hpp"

namespace kelvo {

// The 24 solar terms, in calendar-year order from xiaohan; the raw value is the toneless pinyin
// that is stored and exchanged. A day repeating on a term stores "solarTerm:<raw value>".
class SolarTerm : public StringEnumeration<SolarTerm> {
public:
    enum class Case {
        xiaohan, dahan, lichun, yushui, jingzhe, chunfen, qingming, guyu,
        lixia, xiaoman, mangzhong, xiazhi, xiaoshu, dashu, liqiu, chushu,
        bailu, qiufen, hanlu, shuangjiang, lidong, xiaoxue, daxue, dongzhi,
    };
    using enum Case;
    static constexpr std::array<std::string_view, 24> rawValues{
        "xiaohan", "dahan", "lichun", "yushui", "jingzhe", "chunfen", "qingming", "guyu",
        "lixia", "xiaoman", "mangzhong", "xiazhi", "xiaoshu", "dashu", "liqiu", "chushu",
        "bailu", "qiufen", "hanlu", "shuangjiang", "lidong", "xiaoxue", "daxue", "dongzhi",
    };

    constexpr SolarTerm(Case value) : StringEnumeration(value) {}
    constexpr operator Case() const { return caseValue(); }

    // The identity lists use: the raw value.
    std::string_view id() const { return rawValue(); }
    std::string_view name() const;
    std::string_view season() const;
    std::string recurrenceRaw() const;

    // Exactly "solarTerm:" followed by a raw value.
    static std::optional<SolarTerm> fromRecurrenceRaw(std::string_view raw);
    // The first term, in case order, whose name occurs anywhere in the text.
    static std::optional<SolarTerm> matching(std::string_view name);
    // From lichun to dongzhi, then xiaohan and dahan: the order the festival library shows.
    static std::array<SolarTerm, 24> seasonalOrder();

    // The sun longitude, the preset icon and the dates of a term in a year go here; they are
    // defined in SolarTermDates.cpp.
};

}  // namespace kelvo
