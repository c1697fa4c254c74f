#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "KelvoCore/Support/StringEnumeration.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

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

    // Gregorian years for which a term's date is computed.
    struct YearRange {
        std::int64_t lowerBound;
        std::int64_t upperBound;
        constexpr bool contains(std::int64_t year) const { return year >= lowerBound && year <= upperBound; }
    };
    static constexpr YearRange supportedYears{1900, 2100};

    // The sun's apparent ecliptic longitude at the term, in degrees: 285 for xiaohan, 0 for chunfen.
    double longitude() const;
    // The moment the sun reaches the term's longitude in that Gregorian year; absent outside
    // `supportedYears`. Computed once per term and year, then kept for the life of the process.
    std::optional<Date> instant(std::int64_t year) const;
    // The start of the calendar day, in the zone, that holds the term's moment.
    std::optional<Date> date(std::int64_t year, const TimeZone& timeZone) const;
};

}  // namespace kelvo
