#include "KelvoCore/Support/Calendar.hpp"

#include <cmath>
#include <cstdint>

#include "KelvoCore/Support/TimeZoneOffsets.hpp"

// The Gregorian answers read from the zone's table of offsets and plain civil-date arithmetic,
// giving what ICU's calendar gives without its full field computation. Each returns nothing
// where the table has no say, and the caller asks ICU instead.
namespace kelvo {
namespace {

constexpr double millisPerDay = 86400000.0;
// The local days answered here: years 9999 BC to AD 9999; the zone's table may stop earlier.
constexpr std::int64_t firstFastDay = daysFromCivil(-9998, 1, 1);
constexpr std::int64_t lastFastDay = daysFromCivil(9999, 12, 31);

Date dateOfMillis(double millis) {
    return Date::fromSecondsSince1970(millis / 1000.0);
}

}  // namespace

std::optional<Calendar::LocalTime> Calendar::localTime(double utcMillis) const {
    if (identifier_ != CalendarIdentifier::gregorian) return std::nullopt;
    const auto offset = timeZone_.offsets().offsetAt(utcMillis);
    if (!offset) return std::nullopt;
    // The same steps as ICU's: the local day floored, the time of day truncated to milliseconds.
    const double local = utcMillis + *offset;
    const double days = std::floor(local / millisPerDay);
    if (!(days >= static_cast<double>(firstFastDay) && days <= static_cast<double>(lastFastDay))) return std::nullopt;
    const auto day = static_cast<std::int64_t>(days);
    return LocalTime{utcMillis, day, static_cast<std::int32_t>(local - days * millisPerDay), *offset};
}

std::optional<Calendar::LocalTime> Calendar::localTime(Date date) const {
    const auto millis = millisOf(date);
    if (!millis) return std::nullopt;
    return localTime(*millis);
}

std::optional<Date> Calendar::instantOfWallTime(std::int64_t day, double millisInDay) const {
    if (identifier_ != CalendarIdentifier::gregorian || day < firstFastDay || day > lastFastDay) return std::nullopt;
    const auto instant = timeZone_.offsets().instantOf(static_cast<double>(day) * millisPerDay + millisInDay);
    if (!instant) return std::nullopt;
    return dateOfMillis(*instant);
}

DateComponents Calendar::fieldsOf(const LocalTime& time) const {
    const CivilDate civil = civilFromDays(time.day);
    const int weekday = static_cast<int>(((time.day + 4) % 7 + 7) % 7) + 1;  // 1970-01-01 was a Thursday
    const int dayOfYear = static_cast<int>(time.day - daysFromCivil(civil.year, 1, 1)) + 1;

    // ICU's week of the year: week 1 is the first with at least the minimal number of days of
    // the year; days before it belong to the last week of the year before, and days at the end
    // of December to week 1 of the next year when that week is long enough in it.
    const auto yearLength = [](std::int64_t year) { return isLeapYear(year) ? 366 : 365; };
    const auto weekNumber = [&](int dayOfPeriod) {
        int periodStart = (weekday - firstWeekday_ - dayOfPeriod + 1) % 7;
        if (periodStart < 0) periodStart += 7;
        int week = (dayOfPeriod + periodStart - 1) / 7;
        if (7 - periodStart >= minimalDaysInFirstWeek_) ++week;
        return week;
    };
    const int relativeWeekday = (weekday + 7 - firstWeekday_) % 7;
    const int relativeWeekdayOfJanuaryFirst = (weekday - dayOfYear + 7001 - firstWeekday_) % 7;
    int week = (dayOfYear - 1 + relativeWeekdayOfJanuaryFirst) / 7;
    if (7 - relativeWeekdayOfJanuaryFirst >= minimalDaysInFirstWeek_) ++week;
    if (week == 0) {
        week = weekNumber(dayOfYear + yearLength(civil.year - 1));
    } else {
        const int lastDayOfYear = yearLength(civil.year);
        if (dayOfYear >= lastDayOfYear - 5) {
            int lastRelativeWeekday = (relativeWeekday + lastDayOfYear - dayOfYear) % 7;
            if (lastRelativeWeekday < 0) lastRelativeWeekday += 7;
            if (6 - lastRelativeWeekday >= minimalDaysInFirstWeek_ && dayOfYear + 7 - relativeWeekday > lastDayOfYear) {
                week = 1;
            }
        }
    }

    DateComponents result;
    result.era = civil.year >= 1 ? 1 : 0;
    result.year = static_cast<int>(civil.year >= 1 ? civil.year : 1 - civil.year);
    result.month = civil.month;
    result.weekOfYear = week;
    result.day = civil.day;
    result.hour = time.millisInDay / 3600000;
    result.minute = time.millisInDay / 60000 % 60;
    result.second = time.millisInDay / 1000 % 60;
    result.weekday = weekday;
    result.isLeapMonth = false;
    return result;
}

std::optional<Date> Calendar::instantOfFields(const DateComponents& components) const {
    // Only fields in their ordinary ranges (and days a little past the month's end); anything
    // stranger ICU rolls over in ways best left to it.
    const int era = components.era.value_or(1);
    const int year = components.year.value_or(1);
    const int month = components.month.value_or(1);
    const int day = components.day.value_or(1);
    const int hour = components.hour.value_or(0);
    const int minute = components.minute.value_or(0);
    const int second = components.second.value_or(0);
    if (era < 0 || era > 1 || year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
    if (day < -1000 || day > 1000 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        return std::nullopt;
    }
    const std::int64_t extendedYear = era == 1 ? year : 1 - year;
    const std::int64_t dayNumber = daysFromCivil(extendedYear, month, 1) + day - 1;
    return instantOfWallTime(dayNumber, ((hour * 60.0 + minute) * 60.0 + second) * 1000.0);
}

std::optional<Date> Calendar::addingLocalDays(const LocalTime& time, int amount) const {
    // ICU keeps the wall time across a change of offset, moves by less than a day for it, and
    // takes the transition when the wall time it wants was skipped.
    const TimeZoneOffsets& offsets = timeZone_.offsets();
    double result = time.utcMillis + amount * millisPerDay;
    auto moved = localTime(result);
    if (!moved) return std::nullopt;
    if (moved->millisInDay != time.millisInDay && moved->offset != time.offset) {
        const double unadjusted = result;
        std::int32_t adjustment = time.offset - moved->offset;
        adjustment = adjustment >= 0 ? adjustment % 86400000 : -(-adjustment % 86400000);
        if (adjustment != 0) {
            result = unadjusted + adjustment;
            moved = localTime(result);
            if (!moved) return std::nullopt;
        }
        if (moved->millisInDay != time.millisInDay) {
            const auto transition = offsets.transitionAtOrBefore(adjustment > 0 ? result : unadjusted);
            if (!transition) return std::nullopt;
            result = *transition;
        }
    }
    return dateOfMillis(result);
}

std::optional<Date> Calendar::addingLocalMonths(const LocalTime& time, std::int64_t months) const {
    const CivilDate from = civilFromDays(time.day);
    if (from.year < 1) return std::nullopt;
    const CivilDate to = kelvo::addingMonths(from, months);
    if (to.year < 1 || to.year > 9999) return std::nullopt;
    return instantOfWallTime(daysFromCivil(to), time.millisInDay);
}

}  // namespace kelvo
