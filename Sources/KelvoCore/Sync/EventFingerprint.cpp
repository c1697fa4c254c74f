/*
 * Defines equality and hashing of fingerprints so that they can serve as keys in hash containers.
 * Both treat texts by canonical equivalence, and they must stay in step: fingerprints that compare
 * equal have to hash equally, so a text compared canonically can't be hashed by its raw bytes. A
 * field added to the hash must therefore also be part of the comparison.
 */
#include "KelvoCore/Sync/EventFingerprint.hpp"

#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {
namespace {

bool textEqual(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || unicode::canonicallyEqual(*a, *b);
}

// The result depends on the order of calls, so month 3 with day 5 and month 5 with day 3 are mixed
// differently.
void combine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <typename T>
void combineOptional(std::size_t& seed, const std::optional<T>& value) {
    // Presence is mixed in first, so an absent value and a present 0 take different paths.
    combine(seed, value.has_value());
    if (value) combine(seed, std::hash<T>{}(*value));
}

}  // namespace

bool operator==(const EventFingerprint& a, const EventFingerprint& b) {
    return unicode::canonicallyEqual(a.name, b.name) && unicode::canonicallyEqual(a.calendarKindRaw, b.calendarKindRaw) &&
           a.targetDayStart == b.targetDayStart && a.lunarMonth == b.lunarMonth && a.lunarDay == b.lunarDay &&
           a.isLeapMonth == b.isLeapMonth && unicode::canonicallyEqual(a.recurrenceRaw, b.recurrenceRaw) &&
           textEqual(a.dateTimeZoneID, b.dateTimeZoneID);
}

}  // namespace kelvo

std::size_t std::hash<kelvo::EventFingerprint>::operator()(const kelvo::EventFingerprint& fingerprint) const noexcept {
    using kelvo::combine;
    using kelvo::combineOptional;
    using kelvo::unicode::canonicalHash;
    std::size_t seed = 0;
    combine(seed, canonicalHash(fingerprint.name));
    combine(seed, canonicalHash(fingerprint.calendarKindRaw));
    combine(seed, std::hash<double>{}(fingerprint.targetDayStart));
    combineOptional(seed, fingerprint.lunarMonth);
    combineOptional(seed, fingerprint.lunarDay);
    combineOptional(seed, fingerprint.isLeapMonth);
    combine(seed, canonicalHash(fingerprint.recurrenceRaw));
    // Done by hand because `combineOptional` would use the plain string hash, which can differ for
    // canonically equal texts.
    combine(seed, fingerprint.dateTimeZoneID.has_value());
    if (fingerprint.dateTimeZoneID) combine(seed, canonicalHash(*fingerprint.dateTimeZoneID));
    return seed;
}
