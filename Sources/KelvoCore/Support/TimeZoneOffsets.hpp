#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

namespace kelvo {

// A zone's offsets from UTC as a table of its transitions, so that a local day or time costs a
// binary search instead of ICU's full field computation. The table answers as ICU's calendar
// does: a repeated wall time is the earlier instant, a skipped one the transition that skips it.
// Instants from `coveredUntil` on (zones whose rules go on changing, centuries ahead) are left to
// ICU: every answer is absent there. All times are milliseconds since 1970.
class TimeZoneOffsets {
public:
    explicit TimeZoneOffsets(const icu::TimeZone& zone);

    // The zone's offset at the instant, in milliseconds.
    std::optional<std::int32_t> offsetAt(double utcMillis) const;
    // The instant of a wall time in the zone.
    std::optional<double> instantOf(double localMillis) const;
    // The latest transition at or before the instant; absent before the first.
    std::optional<double> transitionAtOrBefore(double utcMillis) const;
    // The largest change of offset, in milliseconds, made by a transition in [first, last]: 0 when
    // none lies there, absent where the table does not reach.
    std::optional<std::int32_t> largestChangeWithin(double firstMillis, double lastMillis) const;

private:
    std::size_t intervalAt(double utcMillis) const;

    // `offsets_[i]` holds before `transitions_[i]`; the last one after every transition.
    std::vector<double> transitions_;
    std::vector<std::int32_t> offsets_;
    // The first wall time read with the offset after each transition: past the end of the gap
    // or of the repeated hour it makes.
    std::vector<double> localStarts_;
    double coveredUntil_ = 0;
    bool readsWallTimes_ = false;
};

}  // namespace kelvo
