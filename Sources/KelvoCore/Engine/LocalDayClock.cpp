#include "KelvoCore/Engine/LocalDayClock.hpp"

#include <cmath>

#include "KelvoCore/Support/TimeZoneOffsets.hpp"

namespace kelvo {
namespace {

constexpr double secondsPerDay = 86400;
// Offsets stay within a day of UTC, so three days around a day's number hold all of its instants.
constexpr double neighbourhood = 3 * secondsPerDay;
// Ordinary clock changes move an hour or two; jumps of this size skip or repeat a whole day.
constexpr std::int32_t largeJumpMillis = 6 * 3600 * 1000;

}  // namespace

LocalDayClock::LocalDayClock(const TimeZone& timeZone) : timeZone_(timeZone), offsets_(&timeZone_.offsets()) {}

double LocalDayClock::offsetAt(double instant) const {
    if (const auto offset = offsets_->offsetAt(instant * 1000.0)) return *offset / 1000.0;
    return timeZone_.secondsFromGMT(Date::fromSecondsSince1970(instant));
}

std::int64_t LocalDayClock::dayNumber(Date date) const {
    const double instant = date.timeIntervalSince1970();
    return static_cast<std::int64_t>(std::floor((instant + offsetAt(instant)) / secondsPerDay));
}

bool LocalDayClock::isQuietAround(std::int64_t day) const {
    const double wall = static_cast<double>(day) * secondsPerDay;
    const auto change = offsets_->largestChangeWithin((wall - neighbourhood) * 1000.0,
                                                                (wall + neighbourhood) * 1000.0);
    return change && *change == 0;
}

bool LocalDayClock::mayJumpDaysBetween(std::int64_t firstDay, std::int64_t lastDay) const {
    const double first = static_cast<double>(firstDay) * secondsPerDay - neighbourhood;
    const double last = static_cast<double>(lastDay) * secondsPerDay + neighbourhood;
    const auto change = offsets_->largestChangeWithin(first * 1000.0, last * 1000.0);
    return !change || *change >= largeJumpMillis;
}

Date LocalDayClock::midnight(std::int64_t day) const {
    return wallTime(day, 0, 0);
}

Date LocalDayClock::wallTime(std::int64_t day, int hour, int minute) const {
    const double start = static_cast<double>(day) * secondsPerDay;
    return Date::fromSecondsSince1970(start + hour * 3600.0 + minute * 60.0 - offsetAt(start));
}

}  // namespace kelvo
