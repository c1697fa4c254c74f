#include "FuzzInput.hpp"
#include "KelvoCore/Dates/LeapDayPolicy.hpp"
#include "KelvoCore/Dates/MonthlyPolicy.hpp"
#include "KelvoCore/Dates/Recurrence.hpp"
#include "KelvoCore/Dates/SolarTerm.hpp"
#include "KelvoCore/Dates/YearlyWeekdayRule.hpp"

// A stored repetition string and everything read from it: kind, weekday rule, term, policies.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view raw = fuzzInput(data, size);
    (void)kelvo::Recurrence::decode(raw);
    if (const auto rule = kelvo::YearlyWeekdayRule::fromRawValue(raw)) {
        // What it writes reads back as the same rule.
        const auto again = kelvo::YearlyWeekdayRule::fromRawValue(rule->rawValue());
        if (!again || again->rawValue() != rule->rawValue()) __builtin_trap();
        (void)rule->displayName();
    }
    (void)kelvo::SolarTerm::fromRecurrenceRaw(raw);
    (void)kelvo::LeapDayPolicy::fromRecurrenceRaw(raw);
    (void)kelvo::MonthlyPolicy::fromRecurrenceRaw(raw);
    return 0;
}
