#include "KelvoCore/Engine/LocalDayClock.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <unicode/basictz.h>
#include <unicode/tztrans.h>

namespace kelvo {
namespace {

constexpr double secondsPerDay = 86400;
// Offsets stay within a day of UTC, so three days around a day's number hold all of its instants.
constexpr double neighbourhood = 3 * secondsPerDay;
// Ordinary clock changes move an hour or two; jumps of this size skip or repeat a whole day.
constexpr int largeJump = 6 * 3600;

}  // namespace

LocalDayClock::LocalDayClock(const TimeZone& timeZone, Date from)
    : timeZone_(timeZone),
      zone_(dynamic_cast<const icu::BasicTimeZone*>(&timeZone.icuZone())),
      from_(from.timeIntervalSince1970()),
      offsetAtFrom_(timeZone.secondsFromGMT(from)),
      learntUntil_(from_) {
    if (!std::isfinite(from_)) zone_ = nullptr;
}

void LocalDayClock::learnUntil(double instant) {
    while (zone_ && learntUntil_ < instant) {
        icu::TimeZoneTransition transition;
        if (!zone_->getNextTransition(learntUntil_ * 1000.0, false, transition)) {
            learntUntil_ = std::numeric_limits<double>::infinity();
            return;
        }
        const double at = transition.getTime() / 1000.0;
        const int before = transitions_.empty() ? offsetAtFrom_ : transitions_.back().offsetAfter;
        const int after = timeZone_.secondsFromGMT(Date::fromSecondsSince1970(at));
        transitions_.push_back({at, after});
        if (std::abs(after - before) >= largeJump) largeJumps_.push_back(at);
        learntUntil_ = at;
    }
}

int LocalDayClock::knownOffset(double instant) const {
    const auto after = std::upper_bound(transitions_.begin(), transitions_.end(), instant,
                                        [](double value, const Transition& change) { return value < change.instant; });
    return after == transitions_.begin() ? offsetAtFrom_ : (after - 1)->offsetAfter;
}

bool LocalDayClock::changesWithin(double first, double last) {
    if (!zone_ || first < from_) return true;
    learnUntil(last);
    const auto next = std::lower_bound(transitions_.begin(), transitions_.end(), first,
                                       [](const Transition& change, double value) { return change.instant < value; });
    return next != transitions_.end() && next->instant <= last;
}

std::int64_t LocalDayClock::dayNumber(Date date) {
    const double instant = date.timeIntervalSince1970();
    int offset = 0;
    if (zone_ && instant >= from_) {
        learnUntil(instant);
        offset = knownOffset(instant);
    } else {
        offset = timeZone_.secondsFromGMT(date);
    }
    return static_cast<std::int64_t>(std::floor((instant + offset) / secondsPerDay));
}

bool LocalDayClock::isQuietAround(std::int64_t day) {
    const double wall = static_cast<double>(day) * secondsPerDay;
    return !changesWithin(wall - neighbourhood, wall + neighbourhood);
}

bool LocalDayClock::mayJumpDaysBetween(std::int64_t firstDay, std::int64_t lastDay) {
    const double first = static_cast<double>(firstDay) * secondsPerDay - neighbourhood;
    const double last = static_cast<double>(lastDay) * secondsPerDay + neighbourhood;
    if (!zone_ || first < from_) return true;
    learnUntil(last);
    const auto next = std::lower_bound(largeJumps_.begin(), largeJumps_.end(), first);
    return next != largeJumps_.end() && *next <= last;
}

Date LocalDayClock::midnight(std::int64_t day) {
    return wallTime(day, 0, 0);
}

Date LocalDayClock::wallTime(std::int64_t day, int hour, int minute) {
    const double wall = static_cast<double>(day) * secondsPerDay + hour * 3600.0 + minute * 60.0;
    return Date::fromSecondsSince1970(wall - knownOffset(static_cast<double>(day) * secondsPerDay));
}

}  // namespace kelvo
