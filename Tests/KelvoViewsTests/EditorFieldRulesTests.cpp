/*
 * Checks the rules that decide what the editor's lunar, weekday and display fields show, and what
 * the preview card says about the draft. The fixture's tests open an EditorModel on fake services,
 * change its draft through edit() and hand the model to a rule function. Going through edit()
 * matters, because the model corrects dependent fields after a change and the rules then see the
 * corrected draft. The clock is pinned to one moment, which is also passed to the functions that
 * take one; a single test passes a later moment instead. The weekday menus are tested without an
 * editor.
 */
#include <gtest/gtest.h>

#include "FakeEditorServices.hpp"
#include "Kelvo/Views/Editor/DisplayFieldRules.hpp"
#include "Kelvo/Views/Editor/EditorModel.hpp"
#include "Kelvo/Views/Editor/LunarFieldRules.hpp"
#include "Kelvo/Views/Editor/PreviewCardRules.hpp"
#include "Kelvo/Views/Editor/WeekdayFieldRules.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/Clock.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

// Noon on 15 January 2025 in Shanghai, which is eight hours ahead of UTC, so the calendar day is
// the same in both zones.
const Date now = instant("2025-01-15T04:00:00Z");

// Builds the day in the Shanghai calendar, so the result does not depend on the zone of the
// machine. The optional is dereferenced unchecked, so callers must pass a day that exists.
Date shanghaiDay(int year, int month, int day) {
    DateComponents fields;
    fields.year = year;
    fields.month = month;
    fields.day = day;
    return *DateEngine::gregorianCalendar(shanghai()).date(fields);
}

class EditorFieldRulesTests : public ::testing::Test {
protected:
    // Declared before the services, so the clock is already overridden while they are built and
    // stays so until they are destroyed.
    Clock::ScopedOverride clockNow{now};
    FakeEditorServices services{now};

    // Without an event the editor opens for a new day. The model keeps working with this fixture's
    // services, so it must not outlive the test.
    std::unique_ptr<EditorModel> open(std::shared_ptr<ModelObject> event = nullptr) {
        return std::make_unique<EditorModel>(services, std::move(event), std::nullopt, [] {});
    }
    // A lunar day on the given lunar date, written the way the controls write it.
    std::unique_ptr<EditorModel> lunar(Recurrence recurrence, std::int64_t year, std::int64_t month, bool leap,
                                       std::int64_t day = 1) {
        auto model = open();
        // Switching to lunar fills the lunar fields from the solar date. The switch therefore gets
        // an edit of its own, and the wanted date is written afterwards.
        model->edit([&](EventDraft& draft) {
            draft.setCalendarKind(CalendarKind::lunar);
            draft.setRecurrence(recurrence);
        });
        // The four fields land in one edit, so the day is checked against the final month and not
        // against one passed through on the way. The default day 1 exists in every lunar month and
        // is left alone.
        model->edit([&](EventDraft& draft) {
            draft.setLunarSolarYear(year);
            draft.setLunarMonth(month);
            draft.setIsLeapMonth(leap);
            draft.setLunarDay(day);
        });
        return model;
    }
};

// The switch is enabled when the year has that leap month or when the flag is already set, so a
// flag carried into 2024 can still be turned off. A yearly lunar day has no year to be checked
// against: its switch is enabled and it gets no notes, even with 2100 in the draft.
TEST_F(EditorFieldRulesTests, TheLunarSwitchAndNotesFollowTheYearTheMonthAndTheRepetition) {
    using Notes = std::vector<std::string_view>;
    struct Case {
        const char* what;
        Recurrence recurrence;
        std::int64_t year;
        std::int64_t month;
        bool leap;
        bool showsYear;
        bool switchEnabled;
        Notes notes;
    };
    // Notes are compared by text and in order. Setting the leap flag for month 2 of 2024 gives two
    // of them, first the missing month, then the date that cannot be resolved.
    const Case cases[] = {
        {"2023 has a leap 二月", Recurrence::none, 2023, 2, false, true, true, {}},
        {"2024 has none", Recurrence::none, 2024, 2, false, true, false, {}},
        {"a leap month the year lacks", Recurrence::none, 2024, 2, true, true, true,
         {LunarFieldRules::missingLeapMonth, LunarFieldRules::unresolvedDate}},
        {"the last year", Recurrence::none, 2100, 1, false, true, false, {LunarFieldRules::lastYear}},
        {"a yearly day is tied to no year", Recurrence::lunarYearly, 2100, 2, true, false, true, {}},
        {"a yearly day without the leap month", Recurrence::lunarYearly, 2024, 2, false, false, true, {}},
    };
    for (const Case& test : cases) {
        auto model = lunar(test.recurrence, test.year, test.month, test.leap);
        EXPECT_EQ(LunarFieldRules::showsYear(*model), test.showsYear) << test.what;
        EXPECT_EQ(LunarFieldRules::leapSwitchEnabled(*model), test.switchEnabled) << test.what;
        EXPECT_EQ(LunarFieldRules::notes(*model, now), test.notes) << test.what;
    }
}

// The first day of the twelfth month of lunar 2100 is 31 December 2100, the last supported day.
// Day 2 would be 1 January 2101, so it stays unresolved and that note follows the one for the last
// year.
TEST_F(EditorFieldRulesTests, ADayAfterTheLastSupportedDayOfTheLastYearShowsBothNotes) {
    auto model = lunar(Recurrence::none, 2100, 12, false);
    // Set on its own: a change of year or month would move the day back to the last one offered.
    model->edit([](EventDraft& draft) { draft.setLunarDay(2); });
    // Ends the test if the day was moved back to 1, since the notes below would then describe a
    // different date.
    ASSERT_EQ(model->draft().lunarDay(), 2);
    EXPECT_EQ(LunarFieldRules::notes(*model, now),
              (std::vector<std::string_view>{LunarFieldRules::lastYear, LunarFieldRules::unresolvedDate}));
}

// The text must be a number from end to end: at most one leading sign, then ASCII digits. No range
// is applied, so -5 comes back as it stands; the model limits the year later. The long run of
// nines does not fit in 64 bits and gives no value, not a clamped one.
TEST_F(EditorFieldRulesTests, OnlyAWholeNumberIsReadAsTheYear) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> year;
    };
    const Case cases[] = {
        {"2023", 2023}, {"+2023", 2023},        {"-5", -5},           {"abc", std::nullopt}, {"", std::nullopt},
        {"20 23", std::nullopt}, {"2,023", std::nullopt}, {"２０２３", std::nullopt}, {"2023年", std::nullopt},
        {"+-1", std::nullopt},  {"99999999999999999999", std::nullopt},
    };
    for (const Case& test : cases) EXPECT_EQ(LunarFieldRules::year(test.text), test.year) << test.text;
}

// Labels are collected in the order the lists return them, so one comparison covers order, count
// and wording. The week starts on Sunday.
TEST(WeekdayFieldRulesTests, TheMenusListTheirChoicesInOrderWithTheLastOrdinalLast) {
    std::vector<std::string> ordinals;
    for (const std::int64_t ordinal : WeekdayFieldRules::ordinals()) ordinals.push_back(WeekdayFieldRules::ordinalLabel(ordinal));
    EXPECT_EQ(ordinals, (std::vector<std::string>{"第一个", "第二个", "第三个", "第四个", "第五个", "最后一个"}));
    std::vector<std::string> weekdays;
    for (const std::int64_t weekday : WeekdayFieldRules::weekdays()) weekdays.push_back(WeekdayFieldRules::weekdayLabel(weekday));
    EXPECT_EQ(weekdays, (std::vector<std::string>{"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"}));
    std::vector<std::string> months;
    for (const std::int64_t month : WeekdayFieldRules::months()) months.push_back(WeekdayFieldRules::monthLabel(month));
    // Must hold before front() and back(), which are undefined on an empty vector.
    ASSERT_EQ(months.size(), 12u);
    EXPECT_EQ(months.front(), "1 月");
    EXPECT_EQ(months.back(), "12 月");
}

// In these cases a unit is offered when it is shorter than the cycle: a monthly day can count in
// days and weeks, but not in months or years. Without a repetition there is no cycle to exceed, so
// the four units stay open and the note speaks of the creation day.
TEST_F(EditorFieldRulesTests, TheRepetitionDecidesTheUnitsOfferedAndTheStartNote) {
    const std::string oneOffNote = "不设置时从创建当天开始。";
    const std::string cycleNote = "首次使用所选起点，之后进度随周期重置。";
    struct Case {
        Recurrence recurrence;
        std::vector<bool> enabled;  // day, week, month, year
        std::string note;
    };
    const Case cases[] = {
        {Recurrence::none, {true, true, true, true}, oneOffNote},
        {Recurrence::weekly, {true, false, false, false}, cycleNote},
        {Recurrence::monthly, {true, true, false, false}, cycleNote},
        {Recurrence::yearly, {true, true, true, false}, cycleNote},
        {Recurrence::yearlyWeekday, {true, true, true, false}, cycleNote},
    };
    for (const Case& test : cases) {
        auto model = open();
        model->edit([&](EventDraft& draft) { draft.setRecurrence(test.recurrence); });
        std::vector<bool> enabled;
        // The flags follow the order of allCases(), so the expected rows rely on it. A unit added
        // there makes the lists differ in length and fails the comparison.
        for (const DisplayUnit unit : DisplayUnit::allCases()) enabled.push_back(DisplayFieldRules::unitEnabled(*model, unit));
        EXPECT_EQ(enabled, test.enabled) << test.recurrence.rawValue();
        EXPECT_EQ(DisplayFieldRules::startNote(*model), test.note) << test.recurrence.rawValue();
    }
}

// A new draft has the text style, which has no start controls. Going back to that style hides them
// but leaves the start in both the model and the draft, so it is not lost by trying out a style.
TEST_F(EditorFieldRulesTests, TheStartControlsComeWithTheProgressStylesAndTheirValuesOutliveTheTextStyle) {
    auto model = open();
    EXPECT_FALSE(DisplayFieldRules::showsStart(*model));
    model->edit([](EventDraft& draft) { draft.setDisplayStyle(DisplayStyle::bar); });
    EXPECT_TRUE(DisplayFieldRules::showsStart(*model));
    const Date start = shanghaiDay(2024, 12, 1);
    model->setHasStart(true);
    model->setStart(start);
    model->edit([](EventDraft& draft) { draft.setDisplayStyle(DisplayStyle::text); });
    EXPECT_FALSE(DisplayFieldRules::showsStart(*model));
    EXPECT_TRUE(model->hasStart());
    EXPECT_EQ(model->start(), start);
    EXPECT_EQ(model->draft().startDate(), start);
}

// The preview does not trim the name: two spaces are shown as two spaces, although the model
// refuses to save such a name.
TEST_F(EditorFieldRulesTests, ThePreviewNamesTheDayAsTypedAndOnlyAnEmptyNameGivesWayToThePlaceholder) {
    const struct {
        std::string typed;
        std::string shown;
    } cases[] = {{"", "一个值得期待的日子"}, {"  ", "  "}, {"外婆生日", "外婆生日"}};
    for (const auto& test : cases) {
        auto model = open();
        model->edit([&](EventDraft& draft) { draft.setName(test.typed); });
        EXPECT_EQ(PreviewCardContent::make(*model, now).name, test.shown) << test.typed;
    }
}

TEST_F(EditorFieldRulesTests, ThePreviewCountdownFollowsTheStyleAndALunarDayNamesItsResolvedDate) {
    for (const DisplayStyle style : DisplayStyle::allCases()) {
        auto model = open();
        model->edit([&](EventDraft& draft) {
            draft.setSolarDate(shanghaiDay(2025, 3, 1));
            draft.setDisplayStyle(style);
        });
        const auto content = PreviewCardContent::make(*model, now);
        // The lines below read through the optional, so an empty countdown has to end the test
        // here.
        ASSERT_TRUE(content.countdown) << style.rawValue();
        EXPECT_EQ(content.countdown->numberBadge, style == DisplayStyle::text) << style.rawValue();
        EXPECT_EQ(content.countdown->event.displayStyle(), style);
        EXPECT_EQ(content.countdown->nextDate, "2025年3月1日") << style.rawValue();
        EXPECT_FALSE(content.countdown->lunarDate) << "a Gregorian day has no lunar line";
    }

    // The leap second month of 2023 began on 22 March 2023. That is long past at the pinned
    // moment, yet a day without repetition still gets a countdown with that target.
    auto leap = lunar(Recurrence::none, 2023, 2, true);
    const auto leapContent = PreviewCardContent::make(*leap, now);
    ASSERT_TRUE(leapContent.countdown);
    EXPECT_EQ(leapContent.countdown->lunarDate, "闰二月初一");
    EXPECT_EQ(leapContent.countdown->event.targetDate(), shanghaiDay(2023, 3, 22));

    // 2024 has no leap second month, so there is no target day to count to and the countdown stays
    // empty.
    auto missing = lunar(Recurrence::none, 2024, 2, true);
    EXPECT_FALSE(PreviewCardContent::make(*missing, now).countdown) << "a date that does not exist waits";
}

TEST_F(EditorFieldRulesTests, ADayWithNoNextOccurrenceInTheRangeSaysSo) {
    auto model = open();
    model->edit([](EventDraft& draft) {
        draft.setSolarDate(shanghaiDay(2100, 6, 1));
        draft.setRecurrence(Recurrence::yearly);
    });
    // The clock still says January 2025, so the answer has to come from the moment passed in. Seen
    // from 30 December 2100, the next 1 June lies in 2101, beyond the supported range; seen from
    // the clock it would be 1 June 2100.
    const auto content = PreviewCardContent::make(*model, instant("2100-12-30T04:00:00Z"));
    ASSERT_TRUE(content.countdown);
    EXPECT_EQ(content.countdown->nextDate, "支持范围内无下一次");
}

// The preview event takes name, repetition, rules, unit, style and start from the model, while the
// target day is an argument. The reminder, note and preset icon get values here that differ from
// those expected below, so copying them would be noticed.
TEST_F(EditorFieldRulesTests, ThePreviewDayCarriesTheCountdownFieldsAndNothingElseOfTheDraft) {
    auto model = open();
    model->edit([](EventDraft& draft) {
        draft.setName("发薪日");
        draft.setSolarDate(shanghaiDay(2025, 1, 31));
        draft.setRecurrence(Recurrence::monthly);
        draft.setMonthlyPolicy(MonthlyPolicy::monthEnd);
        draft.setDisplayUnit(DisplayUnit::week);
        draft.setDisplayStyle(DisplayStyle::ring);
        draft.setReminderEnabled(true);
        draft.setReminderHour(7);
        draft.setNote("记得存钱");
        draft.setPresetIcon(EventIcon::birthday);
        draft.setPinned(true);
    });
    // No start is set: turning it on uses the date the model already holds.
    model->setHasStart(true);
    const Date target = shanghaiDay(2025, 1, 31);
    const Event event = previewEvent(*model, target, now);
    EXPECT_EQ(event.name(), "发薪日");
    EXPECT_EQ(event.targetDate(), target);
    EXPECT_EQ(event.recurrence(), Recurrence::monthly);
    EXPECT_EQ(event.monthlyPolicy(), MonthlyPolicy::monthEnd);
    EXPECT_EQ(event.displayUnit(), DisplayUnit::week);
    EXPECT_EQ(event.displayStyle(), DisplayStyle::ring);
    EXPECT_EQ(event.startDate(), model->start());
    EXPECT_EQ(event.createdAt(), now);
    // These are the values of an event whose fields were not filled from the draft: the hour is 9
    // although the draft says 7.
    EXPECT_FALSE(event.reminderEnabled());
    EXPECT_EQ(event.reminderHour(), 9);
    EXPECT_EQ(event.note(), "");
    EXPECT_FALSE(event.presetIcon());
    EXPECT_FALSE(event.iconFile());
    EXPECT_NE(event.id(), previewEvent(*model, target, now).id()) << "every preview is a new day";

    // The two rules have different types, so each row brings its own comparison. The test sets
    // neither value; they are what the draft holds once the repetition is chosen.
    const struct {
        Recurrence recurrence;
        std::function<bool(const Event&)> carries;
    } repetitions[] = {
        {Recurrence::yearlyWeekday, [](const Event& day) { return day.weekdayRule() == YearlyWeekdayRule{5, 2, 1}; }},
        {Recurrence::solarTerm, [](const Event& day) { return day.solarTerm() == SolarTerm::lichun; }},
    };
    for (const auto& repetition : repetitions) {
        model->edit([&](EventDraft& draft) { draft.setRecurrence(repetition.recurrence); });
        EXPECT_TRUE(repetition.carries(previewEvent(*model, target, now))) << repetition.recurrence.rawValue();
    }
}

// The moment passed in becomes the creation time of a new day. A stored day keeps its own, here 1
// January 2025, although 15 January is passed.
TEST_F(EditorFieldRulesTests, ThePreviewOfAStoredDayKeepsItsCreationAndA29FebruaryDayItsPolicy) {
    auto model = open(services.addDay("闰日生日", shanghaiDay(2024, 2, 29)));
    model->edit([](EventDraft& draft) {
        draft.setRecurrence(Recurrence::yearly);
        draft.setLeapDayPolicy(LeapDayPolicy::februaryEnd);
    });
    const Event event = previewEvent(*model, shanghaiDay(2024, 2, 29), now);
    EXPECT_EQ(event.createdAt(), instant("2025-01-01T00:00:00Z"));
    EXPECT_EQ(event.leapDayPolicy(), LeapDayPolicy::februaryEnd);
}

}  // namespace
}  // namespace kelvo
