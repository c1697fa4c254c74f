#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "KelvoCore/Dates/CalendarKind.hpp"
#include "KelvoCore/Dates/DisplayUnit.hpp"
#include "KelvoCore/Support/StringEnumeration.hpp"

namespace kelvo {

// How a day repeats. A day stores it as its repetition string, which folds in the parameter of
// four kinds: "monthly:fixedDay", "monthly:monthEnd", "yearly:februaryEnd", the weekday rule's
// "yearlyWeekday:<month>:<ordinal>:<weekday>" and "solarTerm:<term>".
class Recurrence : public StringEnumeration<Recurrence> {
public:
    enum class Case { none, weekly, monthly, yearly, lunarYearly, yearlyWeekday, solarTerm };
    using enum Case;
    static constexpr std::array<std::string_view, 7> rawValues{
        "none", "weekly", "monthly", "yearly", "lunarYearly", "yearlyWeekday", "solarTerm"};

    constexpr Recurrence(Case value) : StringEnumeration(value) {}
    constexpr operator Case() const { return caseValue(); }

    // The repetition kind of a stored repetition string; absent when it is none of the stored
    // forms (a parameterised form whose parameter does not parse is none of them).
    static std::optional<Recurrence> decode(std::string_view raw);
    // `decode` of a string already known to hold neither a weekday rule nor a solar term.
    static std::optional<Recurrence> decodeWithoutParameter(std::string_view raw);

    std::string_view displayName() const;
    // The repetitions a lunar day may have.
    bool availableForLunar() const { return *this == none || *this == lunarYearly; }
    // The choices the editor offers, in order; solar-term days come only from the library.
    static std::vector<Recurrence> editorOptions(CalendarKind calendarKind);
    // The countdown units allowed, none longer than the repetition's period.
    std::vector<DisplayUnit> availableDisplayUnits() const;
};

}  // namespace kelvo
