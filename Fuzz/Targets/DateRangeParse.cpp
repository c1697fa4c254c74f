/*
 * Gives the same text to both date parsers; text that neither accepts is an ordinary result.
 */
#include "FuzzInput.hpp"
#include "KelvoCore/Dates/EventDateRange.hpp"
#include "KelvoCore/Support/InternetDateTime.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

// Dates written as text: the range's yyyy-MM-dd and the backups' ISO 8601 date-times.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzzInput(data, size);
    if (const auto day = kelvo::EventDateRange::parse(text, kelvo::TimeZone::utc())) {
        // A day the parser accepts must also lie inside the supported range, or the run stops
        // here.
        if (!kelvo::EventDateRange::contains(*day, kelvo::TimeZone::utc())) __builtin_trap();
    }
    if (const auto instant = kelvo::parseInternetDateTime(text)) (void)kelvo::internetDateTimeText(*instant);
    return 0;
}
