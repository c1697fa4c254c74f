#pragma once

#include <compare>
#include <cstdint>
#include <optional>

namespace kelvo {

// An instant: seconds since 2001-01-01T00:00:00Z, the reference every stored format uses.
class Date {
public:
    static constexpr double secondsFrom1970To2001 = 978307200.0;

    constexpr Date() = default;
    constexpr explicit Date(double secondsSinceReferenceDate) : seconds_(secondsSinceReferenceDate) {}

    static constexpr Date fromSecondsSince1970(double seconds) { return Date(seconds - secondsFrom1970To2001); }
    // The start of year 1, UTC, in the proleptic Gregorian calendar: the date of "long ago".
    static constexpr Date distantPast() { return Date(-63113904000.0); }

    constexpr double timeIntervalSinceReferenceDate() const { return seconds_; }
    constexpr double timeIntervalSince1970() const { return seconds_ + secondsFrom1970To2001; }
    constexpr double timeIntervalSince(Date other) const { return seconds_ - other.seconds_; }
    constexpr Date addingTimeInterval(double seconds) const { return Date(seconds_ + seconds); }

    bool isFinite() const;

    // Whole seconds since 1970, the fraction dropped toward zero; absent when not representable.
    std::optional<std::int64_t> wholeSecondsSince1970() const;

    constexpr auto operator<=>(const Date&) const = default;

private:
    double seconds_ = 0;
};

}  // namespace kelvo
