#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kelvo {

// The fields that decide whether two days with different ids are suspected duplicates. Texts
// compare by canonical equivalence, without case folding; absent optionals differ from every value.
struct EventFingerprint {
    // Trimmed of white space and line breaks at both ends.
    std::string name;
    std::string calendarKindRaw;
    // Start of the target's day in the detector's zone, in seconds since 1970.
    double targetDayStart = 0;
    std::optional<std::int64_t> lunarMonth;
    std::optional<std::int64_t> lunarDay;
    std::optional<bool> isLeapMonth;
    std::string recurrenceRaw;
    std::optional<std::string> dateTimeZoneID;

    friend bool operator==(const EventFingerprint& a, const EventFingerprint& b);
};

}  // namespace kelvo

template <>
struct std::hash<kelvo::EventFingerprint> {
    std::size_t operator()(const kelvo::EventFingerprint& fingerprint) const noexcept;
};
