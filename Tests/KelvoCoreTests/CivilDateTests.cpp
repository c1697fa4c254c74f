#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "KelvoCore/Support/Calendar.hpp"
#include "KelvoCore/Support/CivilDate.hpp"
#include "TestSupport.hpp"

namespace kelvo {
namespace {

using testing::utcDate;

CivilDifference fromComponents(const DateComponents& components) {
    return {components.year.value_or(0), components.month.value_or(0), components.day.value_or(0)};
}

// Lord Howe Island began 1 March 1981 at 00:30.
bool beginsAtMidnight(const Calendar& calendar, Date dayStart) {
    const DateComponents time = calendar.components(dayStart);
    return time.hour == 0 && time.minute == 0 && time.second == 0;
}

// Wherever both days begin at midnight, counting on the days' numbers must give what the
// calendar's own field differences between the two day starts give: the only days that count
// differently are those whose midnight the zone skipped.
TEST(CivilDateTests, DifferencesMatchTheCalendarsWhereDaysBeginAtMidnight) {
    std::mt19937_64 random(20240908);
    const double first = utcDate(1900, 1, 1).timeIntervalSinceReferenceDate();
    const double last = utcDate(2100, 12, 31).timeIntervalSinceReferenceDate();
    std::uniform_real_distribution<double> anyInstant(first, last);
    std::uniform_real_distribution<double> nearInstant(-500 * 86400.0, 500 * 86400.0);
    for (const char* zoneID : {"UTC", "America/New_York", "Europe/Berlin", "Australia/Lord_Howe", "Asia/Kolkata",
                               "Pacific/Chatham", "America/St_Johns"}) {
        SCOPED_TRACE(zoneID);
        const Calendar calendar(CalendarIdentifier::gregorian, testing::zone(zoneID));
        int compared = 0;
        for (int pair = 0; pair < 3000; ++pair) {
            const Date a = calendar.startOfDay(Date(anyInstant(random)));
            // Half the pairs far apart, half within a few months of each other.
            const Date b =
                calendar.startOfDay(pair % 2 ? Date(anyInstant(random)) : a.addingTimeInterval(nearInstant(random)));
            if (!beginsAtMidnight(calendar, a) || !beginsAtMidnight(calendar, b)) continue;
            const Date earlier = std::min(a, b);
            const Date later = std::max(a, b);
            const CivilDate from = calendar.civilDate(earlier).value();
            const CivilDate to = calendar.civilDate(later).value();
            ASSERT_EQ(yearsMonthsAndDays(from, to),
                      fromComponents(calendar.difference(
                          {CalendarUnit::year, CalendarUnit::month, CalendarUnit::day}, earlier, later)))
                << from.year << "-" << from.month << "-" << from.day << " to " << to.year << "-" << to.month << "-"
                << to.day;
            ASSERT_EQ(monthsAndDays(from, to),
                      fromComponents(calendar.difference({CalendarUnit::month, CalendarUnit::day}, earlier, later)))
                << from.year << "-" << from.month << "-" << from.day << " to " << to.year << "-" << to.month << "-"
                << to.day;
            ++compared;
        }
        EXPECT_GT(compared, 2900);
    }
}

}  // namespace
}  // namespace kelvo
