/*
 * Checks the string-valued enumerations of events and their display by comparing them with
 * literals. Two templates do the shared work: one gathers the raw values of an enumeration, the
 * other tries near misses of those values against fromRawValue. The recurrence tests then follow
 * the longer colon forms, which decode() reduces to a Recurrence, while the two policy types read
 * and write the part behind the colon. The remaining tests cover JSON, labels, the units and
 * options offered for a recurrence, and the month-end test with its supported years. The tests
 * share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "KelvoCore/Dates/CalendarKind.hpp"
#include "KelvoCore/Model/DisplayStyle.hpp"
#include "KelvoCore/Dates/DisplayUnit.hpp"
#include "KelvoCore/Dates/LeapDayPolicy.hpp"
#include "KelvoCore/Dates/MonthlyPolicy.hpp"
#include "KelvoCore/Dates/Recurrence.hpp"
#include "KelvoCore/Model/SortMode.hpp"
#include "StringEnumerationPrinting.hpp"
#include "TestSupport.hpp"

namespace kelvo {
namespace {

using testing::utcDate;

// Gathers the raw values in the order of allCases(), so one comparison notices a renamed, added,
// removed or moved case. The views outlive the loop variable they come from, so rawValue() must
// point at storage that the enumeration object does not own.
template <typename Enumeration>
std::vector<std::string_view> storedValues() {
    std::vector<std::string_view> values;
    for (const Enumeration value : Enumeration::allCases()) values.push_back(value.rawValue());
    return values;
}

// Takes each case through its raw value and back, then alters that text slightly and expects a
// refusal. A parser that ignored case or trimmed spaces would pass the first check and fail the
// later ones.
template <typename Enumeration>
void expectExactRawValueParsing() {
    for (const Enumeration value : Enumeration::allCases()) {
        // An owned copy is needed because the text is changed and joined with spaces below, which
        // a view cannot do.
        const std::string raw(value.rawValue());
        EXPECT_EQ(Enumeration::fromRawValue(raw), value) << raw;
        std::string capitalised = raw;
        // Moves the first letter from lower to upper case by ASCII distance, so "solar" becomes
        // "Solar". This holds only while each raw value starts with a lower-case ASCII letter;
        // another first character would turn into something unrelated.
        capitalised[0] = static_cast<char>(capitalised[0] - 'a' + 'A');
        EXPECT_EQ(Enumeration::fromRawValue(capitalised), std::nullopt) << capitalised;
        EXPECT_EQ(Enumeration::fromRawValue(" " + raw), std::nullopt) << raw;
        EXPECT_EQ(Enumeration::fromRawValue(raw + " "), std::nullopt) << raw;
    }
    EXPECT_EQ(Enumeration::fromRawValue(""), std::nullopt);
}

// A change to one of these literals means a change to the stored text, and values written under
// the old name would no longer parse through fromRawValue.
TEST(StoredEnumerationTests, StoreTheirCasesInOrderAsTheCaseNames) {
    using Values = std::vector<std::string_view>;
    // The parentheses around the braced list keep its commas from splitting the macro's arguments,
    // since the preprocessor does not treat braces as grouping.
    EXPECT_EQ(storedValues<CalendarKind>(), (Values{"solar", "lunar"}));
    // These seven bare names are the whole enumeration. Forms with a colon, such as
    // "monthly:monthEnd", are not cases of their own and are reduced to one of these by decode().
    EXPECT_EQ(storedValues<Recurrence>(),
              (Values{"none", "weekly", "monthly", "yearly", "lunarYearly", "yearlyWeekday", "solarTerm"}));
    EXPECT_EQ(storedValues<LeapDayPolicy>(), (Values{"exactDate", "februaryEnd"}));
    EXPECT_EQ(storedValues<MonthlyPolicy>(), (Values{"fixedDay", "monthEnd"}));
    EXPECT_EQ(storedValues<DisplayUnit>(), (Values{"day", "week", "month", "year"}));
    EXPECT_EQ(storedValues<DisplayStyle>(), (Values{"text", "bar", "ring", "percent"}));
    EXPECT_EQ(storedValues<SortMode>(), (Values{"daysAsc", "daysDesc", "manual"}));
}

// The template works from allCases(), so a case added to one of these types is tried here without
// further edits. A new enumeration type needs its own line.
TEST(StoredEnumerationTests, ParseExactlyTheCaseNames) {
    expectExactRawValueParsing<CalendarKind>();
    expectExactRawValueParsing<Recurrence>();
    expectExactRawValueParsing<LeapDayPolicy>();
    expectExactRawValueParsing<MonthlyPolicy>();
    expectExactRawValueParsing<DisplayUnit>();
    expectExactRawValueParsing<DisplayStyle>();
    expectExactRawValueParsing<SortMode>();
    // fromRawValue() takes bare names only. Recurrence::decode() accepts this same string and
    // answers monthly, so the two functions cannot replace each other.
    EXPECT_EQ(Recurrence::fromRawValue("monthly:monthEnd"), std::nullopt);
}

TEST(StoredEnumerationTests, CompareAndHashByCase) {
    const Recurrence monthly = Recurrence::monthly;
    EXPECT_EQ(monthly, Recurrence::monthly);
    EXPECT_NE(monthly, Recurrence::yearly);
    // The hash is that of the raw text, not of a position in the list of cases. Equal objects
    // therefore hash equally, and moving a case leaves its hash unchanged.
    EXPECT_EQ(std::hash<Recurrence>{}(monthly), std::hash<std::string_view>{}("monthly"));

    // day is given twice and must be kept once, which needs hash and equality to agree: three
    // entries leave a size of 2.
    std::unordered_set<DisplayUnit> units{DisplayUnit::day, DisplayUnit::week, DisplayUnit::day};
    EXPECT_EQ(units.size(), 2u);
    EXPECT_TRUE(units.contains(DisplayUnit::week));

    // Starts at a value that neither label assigns, so 1 shows that the monthly label was taken
    // and 2 that the switch fell to default. A switch on the object compiles only while Recurrence
    // converts implicitly to an integral or enumeration type.
    int branch = 0;
    switch (monthly) {
        case Recurrence::monthly: branch = 1; break;
        default: branch = 2; break;
    }
    EXPECT_EQ(branch, 1);
}

TEST(StoredEnumerationTests, JsonHoldsTheRawValueAndRefusesOtherStrings) {
    EXPECT_EQ(DisplayStyle(DisplayStyle::ring).toJson(), json::Value("ring"));
    EXPECT_EQ(SortMode::fromJson(json::Value("daysDesc")), SortMode::daysDesc);
    // The inner quotes belong to the JSON text, so the parser receives a JSON string and not a
    // bare word.
    EXPECT_EQ(Recurrence::fromJson(json::parse(R"("lunarYearly")")), Recurrence::lunarYearly);

    // Returns the kind of the decoding error, or nullopt when the value was accepted, so a wrongly
    // accepted value fails the comparison at the call. The path is checked in here as well: the
    // name handed to fromJson has to come back in the error.
    const auto kindOfFailure = [](const json::Value& value) -> std::optional<json::DecodingError::Kind> {
        try {
            CalendarKind::fromJson(value, "calendarKind");
        } catch (const json::DecodingError& error) {
            EXPECT_EQ(error.path(), "calendarKind");
            return error.kind();
        }
        return std::nullopt;
    };
    // A string that names no case is corrupt data, a number is the wrong type and null is a
    // missing value. Callers can tell the three apart by kind().
    EXPECT_EQ(kindOfFailure(json::Value("Lunar")), json::DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(kindOfFailure(json::Value("")), json::DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(kindOfFailure(json::Value(1)), json::DecodingError::Kind::typeMismatch);
    EXPECT_EQ(kindOfFailure(json::Value(nullptr)), json::DecodingError::Kind::valueNotFound);
    // A parameterised repetition string is no case name.
    EXPECT_THROW(Recurrence::fromJson(json::Value("monthly:monthEnd")), json::DecodingError);
}

// decode() checks the parameter but returns the bare recurrence, so "monthly:monthEnd" and
// "monthly" give the same answer. In the weekday form a second number of -1 and a leading plus
// sign are accepted, while a first number of 13, a second number of 0, a space before a number or
// a missing third number is refused. "yearly:exactDate" is refused too, because that policy is
// stored as plain "yearly".
TEST(RecurrenceTests, DecodesEveryStoredFormAndNothingElse) {
    const struct {
        std::string_view raw;
        std::optional<Recurrence> expected;
    } cases[] = {
        {"none", Recurrence::none},
        {"weekly", Recurrence::weekly},
        {"monthly", Recurrence::monthly},
        {"yearly", Recurrence::yearly},
        {"lunarYearly", Recurrence::lunarYearly},
        {"yearlyWeekday", Recurrence::yearlyWeekday},
        {"solarTerm", Recurrence::solarTerm},
        {"monthly:fixedDay", Recurrence::monthly},
        {"monthly:monthEnd", Recurrence::monthly},
        {"yearly:februaryEnd", Recurrence::yearly},
        {"yearlyWeekday:5:-1:2", Recurrence::yearlyWeekday},
        {"yearlyWeekday:+5:2:1", Recurrence::yearlyWeekday},
        {"solarTerm:lichun", Recurrence::solarTerm},
        {"solarTerm:dongzhi", Recurrence::solarTerm},
        // Parameterised forms whose parameter does not parse.
        {"monthly:MonthEnd", std::nullopt},
        {"monthly:monthend", std::nullopt},
        {"monthly:FixedDay", std::nullopt},
        {"monthly:", std::nullopt},
        {"monthly:monthEnd:", std::nullopt},
        {"yearly:exactDate", std::nullopt},
        {"yearly:FebruaryEnd", std::nullopt},
        {"yearly:", std::nullopt},
        {"yearlyWeekday:13:-1:2", std::nullopt},
        {"yearlyWeekday:5: 2:1", std::nullopt},
        {"yearlyWeekday:5:0:1", std::nullopt},
        {"yearlyWeekday:5:2", std::nullopt},
        {"yearlyWeekday:", std::nullopt},
        {"solarTerm:spring", std::nullopt},
        {"solarTerm: ", std::nullopt},
        {"solarTerm:", std::nullopt},
        {"solarTerm:Lichun", std::nullopt},
        {"solarterm:lichun", std::nullopt},
        // Bare names in another form.
        {"Weekly", std::nullopt},
        {" weekly", std::nullopt},
        {"weekly ", std::nullopt},
        {"", std::nullopt},
        {"lunar", std::nullopt},
    };
    // The quotes in the message make a leading or trailing space visible when a case fails.
    for (const auto& [raw, expected] : cases) {
        EXPECT_EQ(Recurrence::decode(raw), expected) << '"' << raw << '"';
    }
}

// Ties the writers, recurrenceRaw(), to both readers: decode() has to find the recurrence and
// fromRecurrenceRaw() the policy. A writer changed alone would produce strings that one of the
// readers misjudges.
TEST(RecurrenceTests, PolicyStringsDecodeToTheirRecurrence) {
    for (const MonthlyPolicy policy : MonthlyPolicy::allCases()) {
        EXPECT_EQ(Recurrence::decode(policy.recurrenceRaw()), Recurrence::monthly) << policy.rawValue();
    }
    for (const LeapDayPolicy policy : LeapDayPolicy::allCases()) {
        EXPECT_EQ(Recurrence::decode(policy.recurrenceRaw()), Recurrence::yearly) << policy.rawValue();
    }
    // The two default policies are written differently: fixedDay has a qualified form, whereas
    // exactDate is the bare "yearly". The literals are needed because the loops would still pass
    // if writer and readers changed together.
    EXPECT_EQ(MonthlyPolicy(MonthlyPolicy::fixedDay).recurrenceRaw(), "monthly:fixedDay");
    EXPECT_EQ(MonthlyPolicy(MonthlyPolicy::monthEnd).recurrenceRaw(), "monthly:monthEnd");
    EXPECT_EQ(LeapDayPolicy(LeapDayPolicy::exactDate).recurrenceRaw(), "yearly");
    EXPECT_EQ(LeapDayPolicy(LeapDayPolicy::februaryEnd).recurrenceRaw(), "yearly:februaryEnd");

    // The full round trip: a policy written into a recurrence string must be read back as itself.
    for (const MonthlyPolicy policy : MonthlyPolicy::allCases()) {
        EXPECT_EQ(MonthlyPolicy::fromRecurrenceRaw(policy.recurrenceRaw()), policy) << policy.rawValue();
    }
    for (const LeapDayPolicy policy : LeapDayPolicy::allCases()) {
        EXPECT_EQ(LeapDayPolicy::fromRecurrenceRaw(policy.recurrenceRaw()), policy) << policy.rawValue();
    }
    // Only the exact qualified form names the other policy.
    for (const char* raw : {"monthly", "monthly:MonthEnd", "monthly:monthEnd ", "monthEnd", "yearly:februaryEnd"}) {
        // Reading a policy does not report failure but falls back to fixedDay, even for a yearly
        // string. "monthly:MonthEnd" thus yields a policy here although decode() refuses it, so a
        // caller that must notice bad text has to use decode().
        EXPECT_EQ(MonthlyPolicy::fromRecurrenceRaw(raw), MonthlyPolicy::fixedDay) << raw;
    }
    // The same fallback on the yearly side: text other than "yearly:februaryEnd", such as the bare
    // policy name, gives exactDate.
    for (const char* raw : {"yearly", "yearly:FebruaryEnd", "februaryEnd", "monthly:monthEnd"}) {
        EXPECT_EQ(LeapDayPolicy::fromRecurrenceRaw(raw), LeapDayPolicy::exactDate) << raw;
    }
}

// solarTerm appears in neither list although it is a case that decodes, so an event may hold a
// recurrence that the editor does not offer.
TEST(RecurrenceTests, EditorOptionsAndLunarAvailability) {
    EXPECT_EQ(Recurrence::editorOptions(CalendarKind::lunar),
              (std::vector<Recurrence>{Recurrence::none, Recurrence::lunarYearly}));
    EXPECT_EQ(Recurrence::editorOptions(CalendarKind::solar),
              (std::vector<Recurrence>{Recurrence::none, Recurrence::weekly, Recurrence::monthly, Recurrence::yearly,
                                       Recurrence::yearlyWeekday}));
    // Filters allCases() by availableForLunar() and compares the result with the lunar editor
    // list. The two rules must name the same cases, and the editor list must keep the order of
    // allCases(): none before lunarYearly.
    std::vector<Recurrence> lunar;
    for (const Recurrence recurrence : Recurrence::allCases()) {
        if (recurrence.availableForLunar()) lunar.push_back(recurrence);
    }
    EXPECT_EQ(lunar, Recurrence::editorOptions(CalendarKind::lunar));
}

// The units offered are shorter than the period itself: weekly leaves only day, monthly leaves day
// and week, and the yearly kinds stop at month. Without repetition there is no period to limit
// them, so all four remain.
TEST(RecurrenceTests, DisplayUnitsAreNoLongerThanThePeriod) {
    using Units = std::vector<DisplayUnit>;
    const Units upToMonth{DisplayUnit::day, DisplayUnit::week, DisplayUnit::month};
    EXPECT_EQ(Recurrence(Recurrence::none).availableDisplayUnits(),
              (Units{DisplayUnit::day, DisplayUnit::week, DisplayUnit::month, DisplayUnit::year}));
    EXPECT_EQ(Recurrence(Recurrence::weekly).availableDisplayUnits(), Units{DisplayUnit::day});
    EXPECT_EQ(Recurrence(Recurrence::monthly).availableDisplayUnits(), (Units{DisplayUnit::day, DisplayUnit::week}));
    for (const Recurrence recurrence :
         {Recurrence::yearly, Recurrence::lunarYearly, Recurrence::yearlyWeekday, Recurrence::solarTerm}) {
        EXPECT_EQ(Recurrence(recurrence).availableDisplayUnits(), upToMonth) << Recurrence(recurrence).rawValue();
    }
}

// The lists are compared in the order of allCases(), so a label attached to the wrong case fails
// just as a changed text does.
TEST(StoredEnumerationTests, LabelsAreTheFixedChineseTexts) {
    std::vector<std::string_view> recurrenceNames;
    for (const Recurrence recurrence : Recurrence::allCases()) recurrenceNames.push_back(recurrence.displayName());
    EXPECT_EQ(recurrenceNames, (std::vector<std::string_view>{"一次性", "每周", "每月", "每年", "每年农历",
                                                              "每年按星期", "每年按节气"}));
    std::vector<std::string_view> unitNames;
    for (const DisplayUnit unit : DisplayUnit::allCases()) unitNames.push_back(unit.displayName());
    EXPECT_EQ(unitNames, (std::vector<std::string_view>{"天", "周", "月", "年"}));
    EXPECT_EQ(SortMode(SortMode::daysAsc).displayName(), "剩余天数正序");
    EXPECT_EQ(SortMode(SortMode::daysDesc).displayName(), "剩余天数倒序");
    EXPECT_EQ(SortMode(SortMode::manual).displayName(), "手动排序");

    EXPECT_EQ(DisplayStyle(DisplayStyle::text).displayName(), "倒数文本");
    EXPECT_EQ(DisplayStyle(DisplayStyle::percent).displayName(), "百分比");
    // For bar and ring the wording is left open: the labels must exist and differ, so they can be
    // reworded without touching this test.
    EXPECT_FALSE(DisplayStyle(DisplayStyle::bar).displayName().empty());
    EXPECT_NE(DisplayStyle(DisplayStyle::bar).displayName(), DisplayStyle(DisplayStyle::ring).displayName());

    EXPECT_EQ(LeapDayPolicy(LeapDayPolicy::exactDate).displayName(), "仅在 2 月 29 日");
    EXPECT_EQ(LeapDayPolicy(LeapDayPolicy::februaryEnd).displayName(), "每年 2 月末");
    EXPECT_EQ(LeapDayPolicy(LeapDayPolicy::exactDate).explanation(), "只在存在 2 月 29 日的年份发生；平年跳过，不顺延。");
    EXPECT_EQ(LeapDayPolicy(LeapDayPolicy::februaryEnd).explanation(), "每年发生一次：平年 2 月 28 日，闰年 2 月 29 日。");
    EXPECT_EQ(MonthlyPolicy(MonthlyPolicy::fixedDay).displayName(), "固定日期");
    EXPECT_EQ(MonthlyPolicy(MonthlyPolicy::monthEnd).displayName(), "每月最后一天");
    EXPECT_EQ(MonthlyPolicy(MonthlyPolicy::fixedDay).explanation(), "");
    EXPECT_EQ(MonthlyPolicy(MonthlyPolicy::monthEnd).explanation(),
              "从所选日期起，每个月的最后一天发生，随当月天数自动调整。");
}

// Walks all styles, so a style added later must need a start date or this test has to be changed
// with it.
TEST(StoredEnumerationTests, OnlyTheTextStyleNeedsNoStartDate) {
    for (const DisplayStyle style : DisplayStyle::allCases()) {
        EXPECT_EQ(style.needsStartDate(), style != DisplayStyle::text) << style.rawValue();
    }
}

TEST(MonthlyPolicyTests, LastDayOfTheMonthInsideTheSupportedRange) {
    const TimeZone utc = TimeZone::utc();
    // Years 1 to 2100 are supported, and outside them the answer is false even on a true month
    // end, as on 31 January 2101 or 29 February 2400. The time of day does not count: 86399
    // seconds after midnight is 23:59:59 on the same 30 April. A date that is not a number also
    // gives false instead of failing.
    const struct {
        Date date;
        bool expected;
    } cases[] = {
        {utcDate(2024, 2, 29), true},
        {utcDate(2023, 2, 28), true},
        {utcDate(2024, 2, 28), false},
        {utcDate(2024, 4, 30), true},
        {utcDate(2024, 4, 30).addingTimeInterval(86399), true},
        {utcDate(2024, 5, 30), false},
        {utcDate(2024, 12, 31), true},
        {utcDate(1900, 2, 28), true},  // not a leap year in the Gregorian reckoning
        {utcDate(1, 1, 31), true},
        {utcDate(2100, 12, 31), true},
        {utcDate(2101, 1, 31), false},
        {utcDate(2400, 2, 29), false},
        {utcDate(0, 12, 31), false},  // the year before the common era
        {Date(std::numeric_limits<double>::quiet_NaN()), false},
    };
    for (const auto& [date, expected] : cases) {
        EXPECT_EQ(MonthlyPolicy::isLastDay(date, utc), expected) << date.timeIntervalSince1970();
    }
}

TEST(MonthlyPolicyTests, LastDayIsReadInTheGivenZone) {
    // 30 April 20:00 UTC is already 1 May in Shanghai.
    const Date evening = utcDate(2024, 4, 30, 20);
    // One instant gets two answers: eight hours later on the clock, 20:00 on 30 April reads 04:00
    // on 1 May. The zone must therefore be the one the event is dated in.
    EXPECT_TRUE(MonthlyPolicy::isLastDay(evening, TimeZone::utc()));
    EXPECT_FALSE(MonthlyPolicy::isLastDay(evening, testing::zone("Asia/Shanghai")));
    // 2100-12-31 20:00 UTC is in 2101 in Shanghai, outside the range.
    const Date lastEvening = utcDate(2100, 12, 31, 20);
    EXPECT_TRUE(MonthlyPolicy::isLastDay(lastEvening, TimeZone::utc()));
    EXPECT_FALSE(MonthlyPolicy::isLastDay(lastEvening, testing::zone("Asia/Shanghai")));
}

}  // namespace
}  // namespace kelvo
