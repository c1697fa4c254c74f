/*
 * Runs the project's Gregorian calendar and a thin wrapper around ICU's over the same inputs and
 * compares the results. A test walks the zone list, builds its calendars on one TimeZone, and
 * draws inputs from a generator with a fixed seed, so a failing run repeats exactly. Clock changes
 * read from ICU's own zone data steer part of the inputs towards the hours and days where offsets
 * shift. One test instead compares two routes through the project's calendar, and the lunar one
 * uses ICU just to name the local day.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <unicode/basictz.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/tztrans.h>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Dates/HKOLunarCalendar.hpp"
#include "KelvoCore/Support/Calendar.hpp"
#include "TestSupport.hpp"

// The calendar reads local days and times from each zone's table of offsets. Here its answers are
// held against ICU's Gregorian calendar asked directly, as the calendar asked it before, over
// random instants, wall times and steps in zones with every kind of clock change.
namespace kelvo {
namespace {

using testing::utcDate;

// ICU's Gregorian calendar set up as the program sets it up, asked the fields the program reads.
class IcuGregorian {
public:
    // Each option here changes results: leaving one at ICU's default would make the comparisons
    // differ for reasons unrelated to the calendar being tested.
    explicit IcuGregorian(const TimeZone& zone) {
        UErrorCode status = U_ZERO_ERROR;
        // Week numbers depend on the locale's first weekday and minimum days in the first week, so
        // the root locale is named instead of taking the machine's default.
        calendar_ = std::make_unique<icu::GregorianCalendar>(zone.icuZone(), icu::Locale::getRoot(), status);
        // ICU switches from Julian to Gregorian rules in October 1582 by default. Moving the
        // switch millions of years back puts all dates drawn here under Gregorian leap year rules.
        calendar_->setGregorianChange(-184303902528000000.0, status);
        // Leniency lets fields overflow, which the wall time test relies on when it passes a day
        // such as 41 January and expects 10 February.
        calendar_->setLenient(true);
        // When clocks go back, a wall time can name two instants; this picks the earlier one.
        calendar_->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
        // When clocks go forward, a wall time inside the gap resolves to the first instant after
        // it: with 00:00 to 01:00 skipped, 00:00 becomes 01:00. ICU honours this option just in
        // lenient mode.
        calendar_->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
        // ICU calls that receive a failed status do nothing and leave it failed, so this one check
        // covers both calls above. EXPECT is needed because ASSERT returns, which a constructor
        // does not allow.
        EXPECT_TRUE(U_SUCCESS(status));
    }

    DateComponents components(Date date) const {
        set(date);
        DateComponents result;
        result.era = get(UCAL_ERA);
        result.year = get(UCAL_YEAR);
        // ICU counts months from 0, the program from 1: January is 0 there and 1 here.
        result.month = get(UCAL_MONTH) + 1;
        result.weekOfYear = get(UCAL_WEEK_OF_YEAR);
        result.day = get(UCAL_DATE);
        result.hour = get(UCAL_HOUR_OF_DAY);
        result.minute = get(UCAL_MINUTE);
        result.second = get(UCAL_SECOND);
        result.weekday = get(UCAL_DAY_OF_WEEK);
        result.isLeapMonth = get(UCAL_IS_LEAP_MONTH) != 0;
        return result;
    }

    // ICU's Julian day field follows the local date, so the number changes at local midnight and
    // not at noon UTC. Subtracting julianDayOf1970 turns it into days since 1970.
    int dayNumber(Date date) const {
        set(date);
        return get(UCAL_JULIAN_DAY);
    }

    // The length belongs to the month holding this instant in the zone: 29 for an instant in
    // February 2024.
    int daysInMonth(Date date) const {
        set(date);
        UErrorCode status = U_ZERO_ERROR;
        return calendar_->getActualMaximum(UCAL_DATE, status);
    }

    Date startOfDay(Date date) const {
        set(date);
        // Setting fields just marks them; the instant is worked out again when time() asks for it,
        // and the skipped and repeated wall time options apply then. Milliseconds must be cleared
        // too, or an instant with a fraction would keep it.
        for (const auto field : {UCAL_HOUR_OF_DAY, UCAL_MINUTE, UCAL_SECOND, UCAL_MILLISECOND}) calendar_->set(field, 0);
        return time();
    }

    // Era 1 counts years forward from year 1, era 0 counts them backward, so year 5 of era 0 is
    // earlier than year 4 of era 0.
    Date date(int era, int year, int month, int day, int hour, int minute, int second) const {
        // The one ICU object serves each call, so fields left from an earlier instant must be
        // dropped before new ones are set.
        calendar_->clear();
        calendar_->set(UCAL_ERA, era);
        calendar_->set(UCAL_YEAR, year);
        calendar_->set(UCAL_MONTH, month - 1);
        calendar_->set(UCAL_DATE, day);
        calendar_->set(UCAL_HOUR_OF_DAY, hour);
        calendar_->set(UCAL_MINUTE, minute);
        calendar_->set(UCAL_SECOND, second);
        calendar_->set(UCAL_MILLISECOND, 0);
        return time();
    }

    // ICU keeps the wall time and pins the day to the target month's end: 31 January 2024 plus one
    // month is 29 February.
    Date adding(UCalendarDateFields field, int amount, Date date) const {
        set(date);
        UErrorCode status = U_ZERO_ERROR;
        calendar_->add(field, amount, status);
        EXPECT_TRUE(U_SUCCESS(status));
        return time();
    }

private:
    // Callers must come through here first, because get() and time() read whatever instant the
    // shared object holds. ICU works in milliseconds, Date in seconds.
    void set(Date date) const {
        UErrorCode status = U_ZERO_ERROR;
        calendar_->setTime(date.timeIntervalSince1970() * 1000.0, status);
        EXPECT_TRUE(U_SUCCESS(status));
    }
    int get(UCalendarDateFields field) const {
        UErrorCode status = U_ZERO_ERROR;
        const int value = calendar_->get(field, status);
        EXPECT_TRUE(U_SUCCESS(status));
        return value;
    }
    Date time() const {
        UErrorCode status = U_ZERO_ERROR;
        const double millis = calendar_->getTime(status);
        EXPECT_TRUE(U_SUCCESS(status));
        return Date::fromSecondsSince1970(millis / 1000.0);
    }

    // Const methods still move this object to another instant, since constness stops at the
    // pointer. One wrapper therefore must not be used from two threads at once.
    std::unique_ptr<icu::GregorianCalendar> calendar_;
};

// Zones with every kind of clock change: none, yearly, negative daylight saving, midnight
// skipped or repeated, days left out, offsets of odd minutes and seconds, changes of the base offset.
const std::vector<std::string> zones = {
    "UTC",              "Asia/Shanghai",     "Asia/Taipei",       "America/Santiago",  "America/Asuncion",
    "Pacific/Apia",     "America/New_York",  "Europe/London",     "Europe/Dublin",     "Europe/Berlin",
    "Europe/Moscow",    "Australia/Lord_Howe", "Asia/Kolkata",    "Asia/Kathmandu",    "Pacific/Chatham",
    "America/St_Johns", "America/Sao_Paulo", "America/Havana",    "Africa/Casablanca", "Asia/Tehran",
    "Pacific/Kiritimati", "Antarctica/Troll", "America/Caracas",  "Asia/Gaza",         "America/Godthab",
    "Europe/Amsterdam", "Asia/Hong_Kong",    "Pacific/Kwajalein", "GMT+05:30",         "Etc/GMT-14",
    "Asia/Beirut",
};

// The zone's transitions from 1850 to 2200, to probe the hours around each.
std::vector<double> transitionsOf(const TimeZone& zone) {
    std::vector<double> result;
    // Transitions can be listed just for ICU's basic time zones. Another kind gives an empty list,
    // and the tests then run on their random inputs alone.
    const auto* basic = dynamic_cast<const icu::BasicTimeZone*>(&zone.icuZone());
    if (!basic) return result;
    icu::TimeZoneTransition transition;
    double base = utcDate(1850, 1, 1).timeIntervalSince1970() * 1000.0;
    const double end = utcDate(2200, 1, 1).timeIntervalSince1970() * 1000.0;
    // The false asks for a transition strictly after base. With true, the one just found would
    // come back again and the loop would not end. A zone without transitions, such as UTC, leaves
    // the loop at once.
    while (basic->getNextTransition(base, false, transition) && transition.getTime() < end) {
        base = transition.getTime();
        result.push_back(base / 1000.0);
    }
    return result;
}

// Random instants: mostly 1901–2100, some far before and after, some close to clock changes,
// some on whole seconds and some with fractions.
std::vector<Date> instantsFor(const TimeZone& zone, std::mt19937_64& random) {
    // The generator is taken by reference, so each zone continues the sequence where the last one
    // stopped. Adding or removing a draw changes the inputs that follow it.
    std::vector<Date> result;
    const auto uniform = [&](double from, double to) { return std::uniform_real_distribution<double>(from, to)(random); };
    const double first = utcDate(1901, 1, 1).timeIntervalSince1970();
    const double last = utcDate(2101, 1, 1).timeIntervalSince1970();
    for (int index = 0; index < 3000; ++index) result.push_back(Date::fromSecondsSince1970(uniform(first, last)));
    for (int index = 0; index < 500; ++index) {
        result.push_back(Date::fromSecondsSince1970(uniform(utcDate(-3000, 1, 1).timeIntervalSince1970(),
                                                            utcDate(3000, 1, 1).timeIntervalSince1970())));
    }
    for (const double transition : transitionsOf(zone)) {
        for (int index = 0; index < 3; ++index) {
            // Three hours on either side cover the local times that a usual change skips or
            // repeats.
            result.push_back(Date::fromSecondsSince1970(transition + uniform(-3 * 3600.0, 3 * 3600.0)));
        }
        // The change itself is the first instant with the new offset; a millisecond earlier the
        // old one still holds. Together they catch a boundary comparison that is off by one.
        result.push_back(Date::fromSecondsSince1970(transition));
        result.push_back(Date::fromSecondsSince1970(transition - 0.001));
    }
    for (Date& date : result) {
        // Flooring moves down before 1970 as well: -1.5 becomes -2, where a cast to an integer
        // would give -1.
        if (random() % 2 == 0) date = Date::fromSecondsSince1970(std::floor(date.timeIntervalSince1970()));
    }
    return result;
}

// ASSERT stops the whole test at the first difference, and the two traces name the zone and
// instant that caused it.
TEST(CalendarReferenceTests, InstantsReadAsICUReadsThem) {
    std::mt19937_64 random(20240601);
    for (const std::string& identifier : zones) {
        SCOPED_TRACE(identifier);
        const TimeZone zone = testing::zone(identifier);
        const Calendar calendar(CalendarIdentifier::gregorian, zone);
        const IcuGregorian icu(zone);
        for (const Date date : instantsFor(zone, random)) {
            SCOPED_TRACE(::testing::PrintToString(date));
            ASSERT_EQ(calendar.components(date), icu.components(date));
            ASSERT_EQ(calendar.dayNumber(date), icu.dayNumber(date));
            // ICU offers no civil date directly, so its day number is converted: the day
            // 1970-01-01 gives 0 after the subtraction.
            ASSERT_EQ(calendar.civilDate(date), civilFromDays(icu.dayNumber(date) - julianDayOf1970));
            ASSERT_EQ(calendar.startOfDay(date), icu.startOfDay(date));
            // DayRange excludes its upper bound, so a month of 31 days is {1, 32}.
            ASSERT_EQ(calendar.rangeOfDaysInMonth(date), (DayRange{1, icu.daysInMonth(date) + 1}));
            // The remainder is 0 to 800, giving steps of -400 to 400 days. The cast comes before
            // the subtraction because the generator's unsigned values would wrap below zero.
            // Months run from -30 to 30 and years from -10 to 10, enough to cross year ends both
            // ways.
            const int days = static_cast<int>(random() % 801) - 400;
            const int months = static_cast<int>(random() % 61) - 30;
            const int years = static_cast<int>(random() % 21) - 10;
            ASSERT_EQ(calendar.adding(CalendarUnit::day, days, date), icu.adding(UCAL_DATE, days, date)) << days;
            ASSERT_EQ(calendar.adding(CalendarUnit::month, months, date), icu.adding(UCAL_MONTH, months, date))
                << months;
            ASSERT_EQ(calendar.adding(CalendarUnit::year, years, date), icu.adding(UCAL_YEAR, years, date)) << years;
        }
    }
}

TEST(CalendarReferenceTests, WallTimesResolveAsICUResolvesThem) {
    std::mt19937_64 random(20240602);
    // Gives 0 to limit - 1, so callers add 1 for months and days.
    const auto below = [&](int limit) { return static_cast<int>(random() % static_cast<unsigned>(limit)); };
    for (const std::string& identifier : zones) {
        SCOPED_TRACE(identifier);
        const TimeZone zone = testing::zone(identifier);
        const Calendar calendar(CalendarIdentifier::gregorian, zone);
        const IcuGregorian icu(zone);
        // Midnights and times of day, on random days and on the days of the zone's clock changes.
        std::vector<CivilDate> days;
        // Days go up to 31 whatever the month, so fields like 30 February occur and must roll over
        // as ICU rolls them. Braced values are evaluated left to right, which keeps the order of
        // the three draws fixed between compilers.
        for (int index = 0; index < 3000; ++index) days.push_back({1901 + below(200), 1 + below(12), 1 + below(31)});
        for (int index = 0; index < 300; ++index) days.push_back({1 + below(9999), 1 + below(12), 1 + below(31)});
        for (const double transition : transitionsOf(zone)) {
            // This is the UTC day of the change, while the local day may be the one before or
            // after, hence the shifts of one day below. Flooring keeps instants before 1970 on
            // their own day.
            const CivilDate day = civilFromDays(static_cast<std::int64_t>(std::floor(transition / 86400.0)));
            for (int shift = -1; shift <= 1; ++shift) days.push_back(addingDays(day, shift));
        }
        for (const CivilDate& day : days) {
            const int year = static_cast<int>(day.year);
            // Half the times are midnight, because changes at midnight decide where a day starts
            // and random times would seldom hit one.
            const bool midnight = random() % 2 == 0;
            const int hour = midnight ? 0 : below(24);
            const int minute = midnight ? 0 : below(60);
            const int second = midnight ? 0 : below(60);
            // Now and then a day past the month's end, which rolls into the next month.
            const int dayOfMonth = random() % 10 == 0 ? day.day + 31 : day.day;
            SCOPED_TRACE(std::to_string(year) + "-" + std::to_string(day.month) + "-" + std::to_string(dayOfMonth) +
                         " " + std::to_string(hour) + ":" + std::to_string(minute) + ":" + std::to_string(second));
            // Era is left unset for the first comparison, which shows that absent means era 1. The
            // same fields are then tried in era 0.
            DateComponents fields;
            fields.year = year;
            fields.month = day.month;
            fields.day = dayOfMonth;
            fields.hour = hour;
            fields.minute = minute;
            fields.second = second;
            ASSERT_EQ(calendar.date(fields), icu.date(1, year, day.month, dayOfMonth, hour, minute, second));
            fields.era = 0;
            ASSERT_EQ(calendar.date(fields), icu.date(0, year, day.month, dayOfMonth, hour, minute, second));
            // Uses day.day, not the overflowing dayOfMonth. Where the zone left the day out, ICU
            // has already moved to the next valid time, and the calendar must give that same
            // start.
            const Date start = icu.startOfDay(icu.date(1, year, day.month, day.day, 0, 0, 0));
            ASSERT_EQ(calendar.startOfDay(day), start);
        }
    }
}

// A day's start where the zone has the day, as the calendar found it before: the date of the
// day's fields, read back, and the start of that day.
std::optional<Date> startOfExistingDayByFields(const Calendar& calendar, const CivilDate& day) {
    DateComponents wanted;
    wanted.era = 1;
    wanted.year = static_cast<int>(day.year);
    wanted.month = day.month;
    wanted.day = day.day;
    const auto date = calendar.date(wanted);
    if (!date) return std::nullopt;
    const DateComponents found = calendar.components(*date);
    // Fields that name no day come back changed: 29 February 2023 resolves to 1 March, so month
    // and day differ and the result is empty.
    if (found.year != wanted.year || found.month != wanted.month || found.day != wanted.day) return std::nullopt;
    return calendar.startOfDay(*date);
}

TEST(CalendarReferenceTests, ExistingDaysStartWhereTheirFieldsReadBack) {
    std::mt19937_64 random(20240604);
    const auto below = [&](int limit) { return static_cast<int>(random() % static_cast<unsigned>(limit)); };
    // Counts empty results over all zones, so that the test cannot pass without meeting a day that
    // does not exist.
    int leftOut = 0;
    for (const std::string& identifier : zones) {
        SCOPED_TRACE(identifier);
        const TimeZone zone = testing::zone(identifier);
        const Calendar calendar(CalendarIdentifier::gregorian, zone);
        // Random days, the days around each clock change, and fields that name no day.
        std::vector<CivilDate> days;
        // Days stop at 28, which each month has, so a random day is missing just where the zone
        // itself skipped it.
        for (int index = 0; index < 2000; ++index) days.push_back({1901 + below(200), 1 + below(12), 1 + below(28)});
        for (int index = 0; index < 200; ++index) days.push_back({1 + below(9999), 1 + below(12), 1 + below(28)});
        for (const double transition : transitionsOf(zone)) {
            const CivilDate day = civilFromDays(static_cast<std::int64_t>(std::floor(transition / 86400.0)));
            for (int shift = -1; shift <= 1; ++shift) days.push_back(addingDays(day, shift));
        }
        // No result is written down for these; the field round trip decides, so 10000-01-01 needs
        // no special case.
        for (const CivilDate odd : {CivilDate{2023, 2, 29}, CivilDate{2024, 2, 30}, CivilDate{2024, 4, 31},
                                    CivilDate{2024, 13, 1}, CivilDate{2024, 0, 10}, CivilDate{2024, 5, 0},
                                    CivilDate{0, 6, 1}, CivilDate{-40, 6, 1}, CivilDate{10000, 1, 1}}) {
            days.push_back(odd);
        }
        for (const CivilDate& day : days) {
            const auto expected = startOfExistingDayByFields(calendar, day);
            ASSERT_EQ(calendar.startOfExistingDay(day), expected)
                << day.year << "-" << day.month << "-" << day.day;
            leftOut += expected ? 0 : 1;
        }
    }
    // Apia's and Kiritimati's skipped days, and the fields that name none, were among them.
    EXPECT_GE(leftOut, 2);
}

// The lunar table is read by the local day: the same day as ICU's calendar names.
TEST(CalendarReferenceTests, LunarDatesFollowTheLocalDayICUReads) {
    std::mt19937_64 random(20240603);
    for (const std::string& identifier : zones) {
        SCOPED_TRACE(identifier);
        const TimeZone zone = testing::zone(identifier);
        const IcuGregorian icu(zone);
        for (const Date date : instantsFor(zone, random)) {
            const DateComponents day = icu.components(date);
            // Only years 1901 to 2100 are looked up. The era is tested as well, or a year such as
            // 1950 of era 0 would pass the range check.
            if (*day.era != 1 || *day.year < 1901 || *day.year > 2100) continue;
            const int number = HKOLunarCalendar::ordinal(*day.year, *day.month, *day.day);
            const auto& months = HKOLunarCalendar::months();
            // Finds the first month starting after the day, so the month before it holds the day.
            // This needs the months sorted by start.
            const auto next = std::upper_bound(months.begin(), months.end(), number,
                                               [](int value, const HKOLunarCalendar::Month& month) {
                                                   return value < month.start;
                                               });
            // If the first month already started after the day, next - 1 would point before the
            // table.
            ASSERT_NE(next, months.begin());
            // Days count from 1: a day equal to the month's start is day 1, and one 14 later is
            // day 15.
            const LunarComponents expected =
                HKOLunarCalendar::lunarComponents(*(next - 1), number - (next - 1)->start + 1);
            ASSERT_EQ(DateEngine::lunarComponents(date, zone), expected) << ::testing::PrintToString(date);
        }
    }
}

}  // namespace
}  // namespace kelvo
