#include "KelvoCore/Support/TimeZoneOffsets.hpp"

#include <algorithm>
#include <cmath>

#include <unicode/basictz.h>
#include <unicode/tztrans.h>

#include "KelvoCore/Support/CivilDate.hpp"

namespace kelvo {
namespace {

constexpr double millisPerDay = 86400000.0;
// Far past every day the program keeps (they end with 2100), and short enough that a zone with
// yearly clock changes costs well under a thousand transitions.
constexpr double tableEnd = static_cast<double>(daysFromCivil(2400, 1, 1)) * millisPerDay;
// ICU's earliest instant, where the search for transitions starts.
constexpr double earliestMillis = -184303902528000000.0;

std::optional<std::int32_t> icuOffset(const icu::TimeZone& zone, double utcMillis) {
    std::int32_t raw = 0;
    std::int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone.getOffset(utcMillis, false, raw, dst, status);
    if (U_FAILURE(status)) return std::nullopt;
    return raw + dst;
}

}  // namespace

TimeZoneOffsets::TimeZoneOffsets(const icu::TimeZone& zone) {
    const auto* basic = dynamic_cast<const icu::BasicTimeZone*>(&zone);
    if (!basic) return;  // no transitions to read: covers nothing
    icu::TimeZoneTransition transition;
    double base = earliestMillis;
    bool more = false;
    while ((more = basic->getNextTransition(base, false, transition)) && transition.getTime() < tableEnd) {
        base = transition.getTime();
        transitions_.push_back(base);
    }
    // The offsets are read back from the zone itself, so that each interval holds what ICU answers.
    const double first = transitions_.empty() ? 0.0 : transitions_.front() - 1000.0;
    const auto initial = icuOffset(zone, first);
    if (!initial) return;
    offsets_.push_back(*initial);
    for (const double at : transitions_) {
        const auto offset = icuOffset(zone, at);
        if (!offset) {
            transitions_.clear();
            offsets_.clear();
            return;
        }
        offsets_.push_back(*offset);
    }
    coveredUntil_ = more ? tableEnd : INFINITY;

    // ICU reads a wall time with the offset before a transition until the wall clock has passed
    // both readings of the transition; a binary search needs those starts in order.
    localStarts_.reserve(transitions_.size());
    for (std::size_t index = 0; index < transitions_.size(); ++index) {
        localStarts_.push_back(transitions_[index] + std::max(offsets_[index], offsets_[index + 1]));
    }
    readsWallTimes_ = std::is_sorted(localStarts_.begin(), localStarts_.end());
}

std::size_t TimeZoneOffsets::intervalAt(double utcMillis) const {
    return static_cast<std::size_t>(std::upper_bound(transitions_.begin(), transitions_.end(), utcMillis) -
                                    transitions_.begin());
}

std::optional<std::int32_t> TimeZoneOffsets::offsetAt(double utcMillis) const {
    if (!(utcMillis < coveredUntil_) || offsets_.empty()) return std::nullopt;
    return offsets_[intervalAt(utcMillis)];
}

std::optional<double> TimeZoneOffsets::instantOf(double localMillis) const {
    // Offsets stay well within a day: a wall time this far before the end has its instant inside.
    if (!readsWallTimes_ || !(localMillis < coveredUntil_ - 2 * millisPerDay)) return std::nullopt;
    const auto interval = static_cast<std::size_t>(
        std::upper_bound(localStarts_.begin(), localStarts_.end(), localMillis) - localStarts_.begin());
    const std::int32_t offset = offsets_[interval];
    const double instant = localMillis - offset;
    // Read with the earlier offset, a skipped wall time lands past the transition: the clock
    // reads that wall time first at the transition itself.
    if (offsets_[intervalAt(instant)] != offset) return transitionAtOrBefore(instant);
    return instant;
}

std::optional<double> TimeZoneOffsets::transitionAtOrBefore(double utcMillis) const {
    const std::size_t interval = intervalAt(utcMillis);
    if (interval == 0) return std::nullopt;
    return transitions_[interval - 1];
}

std::optional<std::int32_t> TimeZoneOffsets::largestChangeWithin(double firstMillis, double lastMillis) const {
    if (!(lastMillis < coveredUntil_) || offsets_.empty()) return std::nullopt;
    const auto first = std::lower_bound(transitions_.begin(), transitions_.end(), firstMillis);
    std::int32_t largest = 0;
    for (auto at = first; at != transitions_.end() && *at <= lastMillis; ++at) {
        const auto index = static_cast<std::size_t>(at - transitions_.begin());
        largest = std::max(largest, std::abs(offsets_[index + 1] - offsets_[index]));
    }
    return largest;
}

}  // namespace kelvo
