/*
 * Checks CountdownEngine's difference between two days and the texts that CountdownResult derives
 * from it, in days, weeks, months and years. The engine works on calendar days of a given zone, so
 * times of day, daylight time and skipped midnights must not change a count. Most tests go through
 * a helper fixed to UTC; those about zones call the engine directly. One test needs a numeric
 * locale with a decimal comma, which a guard object sets for its own lifetime.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

#include "KelvoCore/Dates/CountdownEngine.hpp"
#include "StringEnumerationPrinting.hpp"
#include "TestSupport.hpp"

namespace kelvo {
namespace {

using testing::offsetDate;
using testing::utcDate;
using testing::zone;

// Switches the process's numeric locale to one that writes a decimal comma, as the application
// runs under the user's locale. Uses an installed German or French locale, else compiles one into
// a temporary folder; `active()` is false when neither works.
class DecimalCommaLocale {
public:
    // The locale's name is copied into a string at once, because later setlocale calls may
    // overwrite the text the returned pointer refers to.
    DecimalCommaLocale() : saved_(std::setlocale(LC_NUMERIC, nullptr)) {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            // Leaving here keeps folder_ empty, which tells the destructor that only the locale
            // has to be put back.
            if (std::setlocale(LC_NUMERIC, name)) return;
        }
        // The process id in the name keeps test processes that run side by side out of each
        // other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("kelvo-locale-" + std::to_string(::getpid()));
        std::error_code failed;
        if (!std::filesystem::create_directories(*folder_, failed)) return;
        const std::string command = "localedef -i de_DE -f UTF-8 '" + (*folder_ / "de_DE.UTF-8").string() +
                                    "' >/dev/null 2>&1";
        // A non-zero status, for example when localedef is not installed, leaves the numeric
        // locale as it was, and active() then reports that.
        if (std::system(command.c_str()) != 0) return;
        // Copied before setenv below replaces the variable, since the pointer from getenv may not
        // outlive that call.
        if (const char* path = std::getenv("LOCPATH")) savedPath_ = path;
        ::setenv("LOCPATH", folder_->c_str(), 1);
        // LOCPATH has to be set first: the C library looks there for the locale just compiled,
        // which is not among the installed ones.
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    // The numeric locale goes back first. When an installed locale was used, the constructor never
    // touched LOCPATH and there is no folder, so nothing else is left to do.
    ~DecimalCommaLocale() {
        std::setlocale(LC_NUMERIC, saved_.c_str());
        if (!folder_) return;
        if (savedPath_) {
            ::setenv("LOCPATH", savedPath_->c_str(), 1);
        } else {
            ::unsetenv("LOCPATH");
        }
        // The overload with an error code reports a failed removal through it instead of throwing,
        // as a destructor must not let an exception out.
        std::error_code ignored;
        std::filesystem::remove_all(*folder_, ignored);
    }
    // A copy would restore the locale and remove the folder a second time, so there is exactly one
    // owner.
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // Reads the locale in force now and does not rely on which constructor branch ran. The
    // comparison is of text, not of pointers, because one side is a std::string.
    bool active() const { return std::localeconv()->decimal_point == std::string(","); }

private:
    std::string saved_;
    // Set only after every installed locale was refused; its presence is what makes the destructor
    // clean up beyond the locale.
    std::optional<std::filesystem::path> folder_;
    std::optional<std::string> savedPath_;
};

CountdownResult countdown(Date from, Date to, DisplayUnit unit) {
    // With UTC fixed here, the days of dates made by utcDate are also the engine's days.
    return CountdownEngine::compute(from, to, unit, TimeZone::utc());
}

TEST(CountdownTests, TheSameDayIsTodayInEveryUnit) {
    const Date morning = utcDate(2024, 5, 1, 8);
    const Date evening = utcDate(2024, 5, 1, 23, 59);
    for (const DisplayUnit unit : DisplayUnit::allCases()) {
        // The target lies almost 16 hours before the start, yet the result is today and not past:
        // only the calendar day counts.
        const CountdownResult result = countdown(evening, morning, unit);
        EXPECT_EQ(result.signedDays, 0) << unit.rawValue();
        EXPECT_FALSE(result.isPast) << unit.rawValue();
        EXPECT_EQ(result.primaryText(), "今天") << unit.rawValue();
        EXPECT_EQ(result.compactText(), "今天") << unit.rawValue();
        EXPECT_EQ(result.secondaryText(), "") << unit.rawValue();
        EXPECT_EQ(result.sentence(), "就是今天") << unit.rawValue();
    }
    // The word 今天 belongs to the derived texts; the stored text stays a plain zero.
    EXPECT_EQ(countdown(morning, evening, DisplayUnit::day).text, "0");
    EXPECT_EQ(countdown(morning, evening, DisplayUnit::week).text, "0");
}

TEST(CountdownTests, DaysAheadAndPast) {
    // Only 11 days and 3 hours pass between these moments, but the dates are 12 days apart. The
    // past case below is alike: two and a half days elapse and three are counted.
    const CountdownResult ahead = countdown(utcDate(2024, 5, 1, 22), utcDate(2024, 5, 13, 1), DisplayUnit::day);
    EXPECT_EQ(ahead, (CountdownResult{false, "12", "天", 12}));
    EXPECT_EQ(ahead.primaryText(), "12");
    EXPECT_EQ(ahead.secondaryText(), "天");
    EXPECT_EQ(ahead.compactText(), "12天");
    EXPECT_EQ(ahead.sentence(), "还有 12 天");

    const CountdownResult past = countdown(utcDate(2024, 5, 4), utcDate(2024, 5, 1, 12), DisplayUnit::day);
    // The text holds the size without a sign; the direction is in isPast and in the negative
    // signedDays.
    EXPECT_EQ(past, (CountdownResult{true, "3", "天", -3}));
    EXPECT_EQ(past.sentence(), "已经过去了 3 天");
    EXPECT_EQ(CountdownEngine::sentence(utcDate(2024, 5, 4), utcDate(2024, 5, 1), DisplayUnit::day, TimeZone::utc()),
              "已经过去了 3 天");
}

TEST(CountdownTests, WeeksShowOneDecimalUnlessWhole) {
    const struct {
        int days;
        // Days are divided by seven and rounded to one decimal: 10 / 7 = 1.43 gives 1.4, 11 / 7 =
        // 1.57 gives 1.6, and 365 / 7 = 52.14 gives 52.1. Whole weeks drop the decimal, so 14 days
        // read 2 and not 2.0.
        const char* text;
    } cases[] = {{14, "2"}, {7, "1"}, {10, "1.4"}, {11, "1.6"}, {1, "0.1"}, {3, "0.4"}, {6, "0.9"}, {365, "52.1"}};
    const Date from = utcDate(2024, 1, 1);
    for (const auto& [days, text] : cases) {
        const CountdownResult result = countdown(from, from.addingTimeInterval(days * 86400.0), DisplayUnit::week);
        EXPECT_EQ(result.text, text) << days << " days";
        EXPECT_EQ(result.unitText, "周") << days << " days";
    }
    EXPECT_EQ(countdown(utcDate(2024, 1, 1), utcDate(2024, 1, 11), DisplayUnit::week).sentence(), "还有 1.4 周");
}

TEST(CountdownTests, WeeksKeepTheDecimalPointUnderAnyLocale) {
    // Must stay alive to the end of the test, since its destructor puts the old locale back.
    const DecimalCommaLocale locale;
    // Without a decimal comma the test would pass whatever the formatting does, so it is skipped
    // rather than counted as a success.
    if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma could be set";
    const Date from = utcDate(2024, 1, 1);
    const CountdownResult result = countdown(from, from.addingTimeInterval(10 * 86400.0), DisplayUnit::week);
    EXPECT_EQ(result.text, "1.4");
    EXPECT_EQ(result.sentence(), "还有 1.4 周");
}

// The month and year units read the calendar's differences between the two days.
TEST(CountdownTests, MonthsAndYearsTexts) {
    // Zero parts are left out, as in 2 年 5 天, and the month unit never rolls over into years,
    // hence 27 个月. Below one month, the month unit keeps number and unit apart, while the year
    // unit puts both into the text and leaves the unit empty. From 31 January, one month ends on
    // 29 February, the last day there is, so 1 March is a month and a day.
    const struct {
        Date from;
        Date to;
        DisplayUnit unit;
        const char* text;
        const char* unitText;
    } cases[] = {
        {utcDate(2024, 1, 10), utcDate(2024, 1, 30), DisplayUnit::month, "20", "天"},
        {utcDate(2024, 1, 10), utcDate(2024, 2, 25), DisplayUnit::month, "1 个月 15 天", ""},
        {utcDate(2024, 1, 10), utcDate(2024, 4, 10), DisplayUnit::month, "3 个月", ""},
        {utcDate(2024, 1, 31), utcDate(2024, 2, 29), DisplayUnit::month, "1 个月", ""},
        {utcDate(2024, 1, 31), utcDate(2024, 3, 1), DisplayUnit::month, "1 个月 1 天", ""},
        {utcDate(2024, 1, 10), utcDate(2026, 4, 10), DisplayUnit::month, "27 个月", ""},

        {utcDate(2024, 1, 10), utcDate(2024, 1, 30), DisplayUnit::year, "20 天", ""},
        {utcDate(2024, 1, 10), utcDate(2024, 3, 15), DisplayUnit::year, "2 个月 5 天", ""},
        {utcDate(2024, 1, 10), utcDate(2024, 3, 10), DisplayUnit::year, "2 个月", ""},
        {utcDate(2020, 5, 1), utcDate(2024, 5, 1), DisplayUnit::year, "4 年", ""},
        {utcDate(2024, 1, 10), utcDate(2026, 4, 10), DisplayUnit::year, "2 年 3 个月", ""},
        {utcDate(2024, 1, 10), utcDate(2026, 4, 15), DisplayUnit::year, "2 年 3 个月 5 天", ""},
        {utcDate(2024, 1, 10), utcDate(2026, 1, 15), DisplayUnit::year, "2 年 5 天", ""},
        // The calendar counts 3 years and 12 months from 29 February to the 28th four years on.
        {utcDate(2024, 2, 29), utcDate(2028, 2, 28), DisplayUnit::year, "4 年", ""},
        {utcDate(2024, 2, 29), utcDate(2028, 2, 29), DisplayUnit::year, "4 年", ""},
        {utcDate(2024, 2, 29), utcDate(2028, 3, 10), DisplayUnit::year, "4 年 10 天", ""},
        {utcDate(2024, 2, 29), utcDate(2025, 2, 28), DisplayUnit::year, "1 年", ""},
    };
    for (const auto& [from, to, unit, text, unitText] : cases) {
        // Counting backwards from 29 February to 31 January would give 29 days and no month. The
        // reversed run still expects 1 个月, the count that starts at the earlier day.
        for (const bool reversed : {false, true}) {
            // The direction changes only the sign, never the texts.
            const CountdownResult result = reversed ? countdown(to, from, unit) : countdown(from, to, unit);
            EXPECT_EQ(result.text, text) << unit.rawValue() << " to " << text << (reversed ? ", reversed" : "");
            EXPECT_EQ(result.unitText, unitText) << unit.rawValue() << " to " << text;
            EXPECT_EQ(result.isPast, reversed) << text;
        }
    }
}

TEST(CountdownTests, DerivedTextsOfWordyCounts) {
    const CountdownResult threeMonths = countdown(utcDate(2024, 1, 10), utcDate(2024, 4, 10), DisplayUnit::month);
    // The primary text is the leading number of the text, and the secondary text is what follows
    // it. The compact text drops the spaces between the parts: 1 个月 15 天 becomes 1个月15天.
    EXPECT_EQ(threeMonths.primaryText(), "3");
    EXPECT_EQ(threeMonths.secondaryText(), "个月");
    EXPECT_EQ(threeMonths.compactText(), "3个月");
    EXPECT_EQ(threeMonths.sentence(), "还有 3 个月");

    const CountdownResult monthAndDays = countdown(utcDate(2024, 2, 25), utcDate(2024, 1, 10), DisplayUnit::month);
    EXPECT_EQ(monthAndDays.primaryText(), "1");
    EXPECT_EQ(monthAndDays.secondaryText(), "个月 15 天");
    EXPECT_EQ(monthAndDays.compactText(), "1个月15天");
    EXPECT_EQ(monthAndDays.sentence(), "已经过去了 1 个月 15 天");

    const CountdownResult days = countdown(utcDate(2024, 1, 10), utcDate(2024, 1, 30), DisplayUnit::year);
    EXPECT_EQ(days.primaryText(), "20");
    EXPECT_EQ(days.secondaryText(), "天");
    EXPECT_EQ(days.sentence(), "还有 20 天");

    // These results are built by hand, as they hold texts the tests above never get from the
    // engine. An empty or blank text shows a dash, and a leading space is skipped before the
    // number is taken.
    EXPECT_EQ((CountdownResult{false, "", "天", 4}).primaryText(), "—");
    EXPECT_EQ((CountdownResult{false, "  ", "", 4}).primaryText(), "—");
    EXPECT_EQ((CountdownResult{false, " 5 天", "", 4}).primaryText(), "5");
    EXPECT_EQ((CountdownResult{false, "5", "", 4}).secondaryText(), "");
}

TEST(CountdownTests, DayBoundariesFollowTheZone) {
    // 23:00 and 01:00 the next day in Shanghai; both on 1 May in UTC.
    const Date lateEvening = offsetDate(8, 2024, 5, 1, 23);
    const Date earlyMorning = offsetDate(8, 2024, 5, 2, 1);
    EXPECT_EQ(CountdownEngine::compute(lateEvening, earlyMorning, DisplayUnit::day, TimeZone::utc()).signedDays, 0);
    EXPECT_EQ(CountdownEngine::compute(lateEvening, earlyMorning, DisplayUnit::day, zone("Asia/Shanghai")).signedDays,
              1);
    // Whole days across the switch to daylight time, not 24-hour spans.
    const TimeZone newYork = zone("America/New_York");
    // Midnight to midnight is an hour short of 31 days here, 743 hours. Dividing by 24 and
    // dropping the rest would give 30.
    const CountdownResult acrossTheSwitch =
        CountdownEngine::compute(offsetDate(-5, 2024, 3, 10), offsetDate(-4, 2024, 4, 10), DisplayUnit::month, newYork);
    EXPECT_EQ(acrossTheSwitch.text, "1 个月");
    EXPECT_EQ(acrossTheSwitch.signedDays, 31);
}

// Where a zone skipped a midnight, that day starts at 01:00; months and years still count it as a
// whole day, as the day unit does.
TEST(CountdownTests, DaysStartingAt1AmCountWholeInMonthsAndYears) {
    // In Santiago, 8 September 2024 begins at 01:00 and 8 October at 00:00, which is 29 days and
    // 23 hours: an hour short of the month that must be shown. The third Taipei row counts 45
    // years to 1 July 2024, 8 months to 1 March 2025 and 6 days to the 7th. In the last row the
    // short day is the start and the target lies ahead.
    const struct {
        const char* zoneID;
        Date now;
        Date target;
        DisplayUnit unit;
        const char* sentence;
    } cases[] = {
        {"Asia/Taipei", offsetDate(8, 2025, 7, 1, 12), offsetDate(9, 1979, 7, 1, 1), DisplayUnit::year,
         "已经过去了 46 年"},
        {"Asia/Taipei", offsetDate(8, 2025, 7, 2, 12), offsetDate(9, 1979, 7, 1, 1), DisplayUnit::year,
         "已经过去了 46 年 1 天"},
        {"Asia/Taipei", offsetDate(8, 2025, 3, 7, 12), offsetDate(9, 1979, 7, 1, 1), DisplayUnit::year,
         "已经过去了 45 年 8 个月 6 天"},
        {"Asia/Shanghai", offsetDate(8, 2025, 5, 1, 12), offsetDate(9, 1948, 5, 1, 1), DisplayUnit::year,
         "已经过去了 77 年"},
        {"America/Santiago", offsetDate(-3, 2024, 10, 8, 12), offsetDate(-3, 2024, 9, 8, 1), DisplayUnit::month,
         "已经过去了 1 个月"},
        {"America/Santiago", offsetDate(-3, 2025, 9, 8, 12), offsetDate(-3, 2024, 9, 8, 1), DisplayUnit::year,
         "已经过去了 1 年"},
        {"America/Santiago", offsetDate(-3, 2024, 9, 8, 12), offsetDate(-3, 2024, 9, 20), DisplayUnit::month,
         "还有 12 天"},
    };
    for (const auto& [zoneID, now, target, unit, sentence] : cases) {
        SCOPED_TRACE(std::string(zoneID) + ", " + std::string(unit.rawValue()) + ": " + sentence);
        const TimeZone timeZone = zone(zoneID);
        EXPECT_EQ(CountdownEngine::sentence(now, target, unit, timeZone), sentence);
        // Seen from the other side, only the direction changes.
        const CountdownResult forward = CountdownEngine::compute(now, target, unit, timeZone);
        // Swapping the arguments puts the day that starts at 01:00 on the other side of the
        // calculation, which must not change the text.
        const CountdownResult backward = CountdownEngine::compute(target, now, unit, timeZone);
        EXPECT_EQ(backward.text, forward.text);
        EXPECT_EQ(backward.signedDays, -forward.signedDays);
    }
}

}  // namespace
}  // namespace kelvo
