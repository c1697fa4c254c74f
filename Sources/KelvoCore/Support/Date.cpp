#include "KelvoCore/Support/Date.hpp"

#include <cmath>

namespace kelvo {

bool Date::isFinite() const { return std::isfinite(seconds_); }

std::optional<std::int64_t> Date::wholeSecondsSince1970() const {
    const double seconds = std::trunc(timeIntervalSince1970());
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(seconds) || seconds >= limit || seconds < -limit) return std::nullopt;
    return static_cast<std::int64_t>(seconds);
}

}  // namespace kelvo
