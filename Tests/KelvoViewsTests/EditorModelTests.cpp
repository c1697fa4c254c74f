/*
 * Drives the editor's model through its life: opening, editing, checking the name, saving and
 * closing. Changes go through edit(), after which the model adjusts dependent fields such as the
 * lunar date or the repetition. save() hands the draft to the services at once or, with the
 * reminder on, waits for a permission answer that the test gives by hand. The fake services record
 * reads and saves and the fixture counts dismissals, so a test can also show that something did
 * not happen. The parser for the reminder time is tested first, on its own.
 */
#include <gtest/gtest.h>

#include "FakeEditorServices.hpp"
#include "Kelvo/Views/Editor/EditorModel.hpp"
#include "Kelvo/Views/Editor/ReminderTimeText.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/Clock.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

// The reason given when the edited day's row is gone. The model puts its own prefix in front, so
// the test joins the two.
const std::string staleDay = "这个日子已在其他窗口或设备上更新。草稿仍保留，请核对最新版本后重新编辑。";

class EditorModelTests : public ::testing::Test {
protected:
    Clock::ScopedOverride clockNow{instant("2025-01-15T04:00:00Z")};
    FakeEditorServices services;
    int dismissals = 0;

    std::unique_ptr<EditorModel> open(std::shared_ptr<ModelObject> event = nullptr,
                                      std::optional<Date> initialDate = std::nullopt) {
        // Counts how often the model asks to be dismissed. The callback points at this fixture, so
        // a model must not outlive it.
        return std::make_unique<EditorModel>(services, std::move(event), initialDate, [this] { ++dismissals; });
    }
    static void name(EditorModel& model, const std::string& text) {
        model.edit([&](EventDraft& draft) { draft.setName(text); });
    }
};

// The text is split at colons and empty pieces are dropped, so "12::30" and ":9:05:" each leave
// two numbers. Exactly two must remain: "1200" leaves one and "12:30:00" three. A piece may have
// one sign, which makes "-0" a valid hour while "-1" is out of range. Spaces are not trimmed, and
// a number too large to hold gives no time.
TEST(ReminderTimeTextTests, ReadsHourAndMinuteBetweenColonsAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<ReminderTime> time;
    };
    const Case cases[] = {
        {"9:05", ReminderTime{9, 5}},   {"7:5", ReminderTime{7, 5}},     {"12::30", ReminderTime{12, 30}},
        {":9:05:", ReminderTime{9, 5}}, {"+9:+05", ReminderTime{9, 5}},  {"-0:00", ReminderTime{0, 0}},
        {"24:00", std::nullopt},        {"12:60", std::nullopt},         {"1200", std::nullopt},
        {"12:30:00", std::nullopt},     {"", std::nullopt},              {" 9:05", std::nullopt},
        {"9 :05", std::nullopt},        {"99999999999:00", std::nullopt}, {"-1:00", std::nullopt},
        {"+-0:00", std::nullopt},       {"９:05", std::nullopt},         {"9:0x5", std::nullopt},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(ReminderTimeText::parse(test.text), test.time) << test.text;
    }
    EXPECT_EQ(ReminderTimeText::format(9, 0), "09:00");
}

// The typed text and the draft's time are kept apart. "7:5" is stored as 7:05; "7:61" then makes
// the text invalid but leaves 7:05 in the draft, so switching the reminder off lets the day be
// saved with that time.
TEST_F(EditorModelTests, AnInvalidTimeBlocksOnlyWithTheReminderOnAndTheDraftKeepsTheLastValidTime) {
    auto model = open();
    name(*model, "生日");
    EXPECT_EQ(model->timeText(), "09:00");
    EXPECT_FALSE(model->reminderOpen());
    model->edit([](EventDraft& draft) { draft.setReminderEnabled(true); });
    model->setTimeText("7:5");
    EXPECT_EQ(model->draft().reminderHour(), 7);
    EXPECT_EQ(model->draft().reminderMinute(), 5);
    model->setTimeText("7:61");
    EXPECT_FALSE(model->validTime());
    EXPECT_FALSE(model->canSave());
    model->edit([](EventDraft& draft) { draft.setReminderEnabled(false); });
    EXPECT_TRUE(model->canSave());
    EXPECT_EQ(model->draft().reminderHour(), 7);
    EXPECT_EQ(model->draft().reminderMinute(), 5);
}

TEST_F(EditorModelTests, SwitchingToLunarTakesTheLunarDateOfTheChosenDay) {
    // Midnight on 15 January 2025 in Shanghai. The lunar new year came on 29 January, so this day
    // still belongs to the twelfth month of lunar 2024.
    auto model = open(nullptr, instant("2025-01-14T16:00:00Z"));
    model->edit([](EventDraft& draft) { draft.setCalendarKind(CalendarKind::lunar); });
    EXPECT_EQ(model->draft().lunarSolarYear(), 2024);
    EXPECT_EQ(model->draft().lunarMonth(), 12);
    EXPECT_EQ(model->draft().lunarDay(), 16);
    EXPECT_FALSE(model->draft().isLeapMonth());

    model->edit([](EventDraft& draft) { draft.setLunarSolarYear(2150); });
    EXPECT_EQ(model->draft().lunarSolarYear(), 2100);
    // The cast comes before the shift, because shifting a 32-bit int by 40 bits is undefined.
    model->edit([](EventDraft& draft) { draft.setLunarSolarYear(-(std::int64_t(1) << 40)); });
    EXPECT_FALSE(model->leapAvailable()) << "a year beyond int has no lunar year";
}

// The first month of lunar 2024 has 29 days, so a one-off day 30 becomes 29. A yearly day is not
// bound to that year and keeps 30 for the years in which the month is longer.
TEST_F(EditorModelTests, AOneOffLunarDayMovesToTheMonthsLastDayAndAYearlyOneKeepsDayThirty) {
    for (const Recurrence recurrence : {Recurrence::none, Recurrence::lunarYearly}) {
        auto model = open();
        model->edit([&](EventDraft& draft) {
            draft.setCalendarKind(CalendarKind::lunar);
            draft.setRecurrence(recurrence);
        });
        // The whole batch is one change: month, day and year land before the day is corrected.
        model->edit([](EventDraft& draft) {
            draft.setLunarSolarYear(2024);
            draft.setLunarMonth(1);
            draft.setLunarDay(30);
        });
        EXPECT_EQ(model->draft().lunarDay(), recurrence == Recurrence::none ? 29 : 30) << recurrence.rawValue();
    }
}

// The solar repetitions in the table have no lunar counterpart and become none. The earlier choice
// is not remembered, so switching back does not restore it. A yearly lunar day is different: it
// turns into a yearly solar one.
TEST_F(EditorModelTests, TheRepetitionFollowsTheCalendarKind) {
    struct Case {
        Recurrence start;
        Recurrence asLunar;
        Recurrence backToSolar;
    };
    const Case cases[] = {
        {Recurrence::weekly, Recurrence::none, Recurrence::none},
        {Recurrence::yearly, Recurrence::none, Recurrence::none},
        {Recurrence::none, Recurrence::none, Recurrence::none},
    };
    for (const Case& test : cases) {
        auto model = open();
        model->edit([&](EventDraft& draft) { draft.setRecurrence(test.start); });
        model->edit([](EventDraft& draft) { draft.setCalendarKind(CalendarKind::lunar); });
        EXPECT_EQ(model->draft().recurrence(), test.asLunar) << test.start.rawValue();
        model->edit([](EventDraft& draft) { draft.setCalendarKind(CalendarKind::solar); });
        EXPECT_EQ(model->draft().recurrence(), test.backToSolar) << test.start.rawValue();
    }
    auto model = open();
    model->edit([](EventDraft& draft) {
        draft.setCalendarKind(CalendarKind::lunar);
        draft.setRecurrence(Recurrence::lunarYearly);
    });
    model->edit([](EventDraft& draft) { draft.setCalendarKind(CalendarKind::solar); });
    EXPECT_EQ(model->draft().recurrence(), Recurrence::yearly);
}

// The dates are midnights in Shanghai, 10 March and 1 March. Read unchanged in New York they would
// be noon on 9 March and 11:00 on 28 February. The model must therefore move the instants to keep
// the day, and the start it holds must move along with the draft's.
TEST_F(EditorModelTests, AZoneChangeWhileOpenKeepsTheCalendarDayOfTheDates) {
    auto model = open(nullptr, instant("2025-03-09T16:00:00Z"));
    model->setStart(instant("2025-02-28T16:00:00Z"));
    model->setHasStart(true);
    const TimeZone newYork = *TimeZone::named("America/New_York");
    services.moveZone(newYork);
    const Calendar& calendar = DateEngine::gregorianCalendar(newYork);
    const auto date = calendar.components(model->draft().solarDate());
    EXPECT_EQ(std::make_tuple(*date.year, *date.month, *date.day, *date.hour), std::make_tuple(2025, 3, 10, 0));
    const auto start = calendar.components(*model->draft().startDate());
    EXPECT_EQ(std::make_tuple(*start.year, *start.month, *start.day), std::make_tuple(2025, 3, 1));
    EXPECT_EQ(model->start(), *model->draft().startDate());
}

TEST_F(EditorModelTests, TheNameGatesAndTheDuplicateWarningNeverBlocks) {
    services.addDay("生日");
    services.addDay("Birthday");
    auto model = open();
    EXPECT_FALSE(model->canSave()) << "an empty name";
    name(*model, "   ");
    EXPECT_EQ(model->validationMessage(), "请为这个日子起个名字");

    struct Case {
        const char* typed;
        std::optional<std::string> duplicate;
    };
    // Surrounding spaces and tabs are ignored, but a line break is not, and case counts. The
    // answer is the stored name, not the typed one.
    const Case cases[] = {{" 生日 ", "生日"}, {"\t生日", "生日"}, {"生日\n", std::nullopt},
                          {"birthday", std::nullopt}, {"Birthday", "Birthday"}, {"生日快乐", std::nullopt}};
    for (const Case& test : cases) {
        name(*model, test.typed);
        EXPECT_EQ(model->duplicateName(), test.duplicate) << test.typed;
    }
    name(*model, " 生日 ");
    EXPECT_TRUE(model->canSave());

    auto own = open(services.rows.front());
    EXPECT_EQ(own->duplicateName(), std::nullopt) << "a day never warns about its own name";
}

// A blank name is answered before the list of days is needed, which keeps the read count at zero.
TEST_F(EditorModelTests, ABlankNameIsTheSameAsNoDayWithoutReadingTheDays) {
    services.addDay("生日");
    auto model = open();
    for (const char* typed : {"", "  ", "\t"}) {
        name(*model, typed);
        EXPECT_EQ(model->duplicateName(), std::nullopt) << "[" << typed << "]";
    }
    EXPECT_EQ(services.existingDaysReads, 0) << "a new day opens without reading every day's name";
}

// The first check that needs the days reads them, and later ones reuse that list. daysChanged()
// marks it as outdated and the next check reads again: one read for the typing, a second after the
// addition and a third after the rows are cleared.
TEST_F(EditorModelTests, TheDuplicateCheckReadsTheDaysOnceAndAgainOnlyAfterTheyChange) {
    services.addDay("生日");
    auto model = open();
    for (const char* typed : {"生", "生日", "生日 ", "生日快", "生日"}) {
        name(*model, typed);
        model->duplicateName();
    }
    EXPECT_EQ(model->duplicateName(), "生日");
    EXPECT_EQ(services.existingDaysReads, 1) << "typing reads the days once";

    services.addDay("纪念日");
    services.daysChanged();
    name(*model, "纪念日");
    EXPECT_EQ(model->duplicateName(), "纪念日") << "a day added after the editor opened";
    services.rows.clear();
    services.daysChanged();
    EXPECT_EQ(model->duplicateName(), std::nullopt) << "a day gone since";
    EXPECT_EQ(services.existingDaysReads, 3);
}

// The stored names are trimmed for the comparison too, so " 生日" matches "生日". The warning still
// gives the other day's name as it is stored, with its space.
TEST_F(EditorModelTests, ADayNamedLikeAnotherIsWarnedOfTheOtherOnly) {
    const auto first = services.addDay("生日");
    const auto second = services.addDay(" 生日");
    const auto lone = services.addDay("纪念日");
    EXPECT_EQ(open(first)->duplicateName(), " 生日");
    EXPECT_EQ(open(second)->duplicateName(), "生日");
    EXPECT_EQ(open(lone)->duplicateName(), std::nullopt);
}

TEST_F(EditorModelTests, TheSavesOwnDataChangeNeitherReadsTheDaysAgainNorWarnsANewDayOfItself) {
    services.addDay("纪念日");
    // Imitates the data change a real save sets off: the saved day appears among the rows and the
    // change is announced while save() is still running. It reads the last recorded save, so that
    // has to be in place before this runs.
    services.afterSave = [this] {
        services.addDay(services.saves.back().draft.name());
        services.daysChanged();
    };
    auto model = open();
    name(*model, "生日");
    EXPECT_EQ(model->duplicateName(), std::nullopt);
    model->save();
    ASSERT_EQ(services.saves.size(), 1u);
    EXPECT_EQ(model->duplicateName(), std::nullopt) << "the saved day is no other day";
    EXPECT_EQ(services.existingDaysReads, 1) << "the dialog closes: nothing is checked again";
}

// An é written as one character equals an e followed by a combining accent, while a plain e
// matches neither. Among several matches the first row wins. The editor of that row skips it and
// reports the second, whose stored name has a trailing space.
TEST_F(EditorModelTests, TheDuplicateCheckIgnoresCompositionAndSkipsOnlyTheDayItself) {
    const auto first = services.addDay("Caf\u00e9");
    services.addDay("Cafe\u0301 ");
    services.addDay("Tea");
    auto fresh = open();
    auto editingFirst = open(first);
    struct Case {
        const char* typed;
        std::optional<std::string> forNewDay;
        std::optional<std::string> forFirstDay;
    };
    const Case cases[] = {{"Cafe\u0301", "Caf\u00e9", "Cafe\u0301 "},
                          {" Caf\u00e9", "Caf\u00e9", "Cafe\u0301 "},
                          {"Tea", "Tea", "Tea"},
                          {"Cafe", std::nullopt, std::nullopt}};
    for (const Case& test : cases) {
        name(*fresh, test.typed);
        name(*editingFirst, test.typed);
        EXPECT_EQ(fresh->duplicateName(), test.forNewDay) << test.typed;
        EXPECT_EQ(editingFirst->duplicateName(), test.forFirstDay) << test.typed;
    }
}

// The initial date is 1 February 2101 in Shanghai, past the range, so the draft gets the last
// supported day.
TEST_F(EditorModelTests, ANewDayStartsNoLaterThanTheLastSupportedDay) {
    auto model = open(nullptr, instant("2101-01-31T16:00:00Z"));
    const auto day = DateEngine::gregorianCalendar(shanghai()).components(model->draft().solarDate());
    EXPECT_EQ(std::make_tuple(*day.year, *day.month, *day.day), std::make_tuple(2100, 12, 31));
    EXPECT_FALSE(model->hasStart());
}

// save() stops at the permission question and goes on when the answer arrives. A refusal leaves
// the editor open with an error and stores nothing. The draft is read when the answer comes, not
// when the question is put. A null event in the recorded save stands for a new day.
TEST_F(EditorModelTests, SavingWaitsForThePermissionAndStoresOnlyWhenGranted) {
    auto model = open();
    name(*model, "生日");
    model->edit([](EventDraft& draft) { draft.setReminderEnabled(true); });

    model->save();
    EXPECT_TRUE(model->saving());
    EXPECT_FALSE(model->canSave());
    model->save();
    ASSERT_EQ(services.questions.size(), 1u) << "a running save starts no second";
    services.answer(false);
    EXPECT_EQ(model->error(), "通知尚未授权，请在设置中开启Kelvo的通知权限。");
    EXPECT_FALSE(model->saving());
    EXPECT_TRUE(services.saves.empty());
    EXPECT_EQ(dismissals, 0);

    model->save();
    EXPECT_EQ(model->error(), std::nullopt) << "a new attempt clears the line";
    name(*model, "妈妈生日");
    services.answer(true);
    ASSERT_EQ(services.saves.size(), 1u);
    EXPECT_EQ(services.saves.front().draft.name(), "妈妈生日") << "edits made while asking are saved";
    EXPECT_EQ(services.saves.front().event, nullptr);
    EXPECT_EQ(dismissals, 1);
}

// The answer arrives after closing, while the model still exists. It must then neither store the
// draft nor set an error.
TEST_F(EditorModelTests, ClosingWhileThePermissionIsAskedDropsTheSave) {
    auto model = open();
    name(*model, "生日");
    model->edit([](EventDraft& draft) { draft.setReminderEnabled(true); });
    model->save();
    model->close();
    model->close();
    EXPECT_EQ(dismissals, 1) << "a second close changes nothing";
    services.answer(true);
    EXPECT_TRUE(services.saves.empty());
    EXPECT_EQ(model->error(), std::nullopt);
}

// A failed save leaves the name, the image and the open editor as they were, so it can be tried
// again.
TEST_F(EditorModelTests, AFailedSaveKeepsTheDraftAndTheCroppedImage) {
    const auto row = services.addDay("生日");
    auto model = open(row);
    name(*model, "妈妈生日");
    model->cropped(QImage(8, 8, QImage::Format_ARGB32));
    services.saveFailure = "磁盘已满";
    model->save();
    EXPECT_EQ(model->error(), "未能保存：磁盘已满");
    EXPECT_FALSE(model->saving());
    EXPECT_EQ(model->draft().name(), "妈妈生日");
    EXPECT_TRUE(model->croppedImage().has_value());
    EXPECT_EQ(dismissals, 0);

    // The first failure is removed so that the second attempt can fail for the missing row alone.
    services.saveFailure.reset();
    services.gone.insert(row.get());
    model->save();
    EXPECT_EQ(model->error(), "未能保存：" + staleDay) << "the editor keeps its row and never saves a new day";
    EXPECT_TRUE(services.saves.empty());
}

TEST_F(EditorModelTests, AHistoryThatRefusesEditingMakesTheEditorReadOnlyButEditable) {
    const auto row = services.addDay("生日");
    services.historyRefusal = "这个版本的图片尚未下载完成，请稍后再编辑；原版本已保留。";
    auto model = open(row);
    EXPECT_TRUE(model->canSave());
    // The history is asked here and not on opening, which is why saving is still possible just
    // before. From then on edits are accepted but save() does nothing.
    model->appear();
    EXPECT_TRUE(model->readOnly());
    EXPECT_EQ(model->error(), services.historyRefusal);
    EXPECT_FALSE(model->canSave());
    name(*model, "新名字");
    EXPECT_EQ(model->draft().name(), "新名字");
    model->save();
    EXPECT_TRUE(services.saves.empty());
}

// Cancelling removes the crop source and leaves the draft's icons. Completing a crop also removes
// the source, but clears the file and the preset, since the new image takes their place.
TEST_F(EditorModelTests, ACropClearsTheChosenIconsAndACancelChangesNothing) {
    auto model = open();
    model->edit([](EventDraft& draft) {
        draft.setIconFile("icon.png");
        draft.setPresetIcon(EventIcon::gift);
    });
    model->setCropSource(CropSource{UUID::random(), QImage(4, 4, QImage::Format_ARGB32)});
    model->cancelCrop();
    EXPECT_EQ(model->cropSource(), std::nullopt);
    EXPECT_EQ(model->draft().iconFile(), "icon.png");
    model->setCropSource(CropSource{UUID::random(), QImage(4, 4, QImage::Format_ARGB32)});
    model->cropped(QImage(2, 2, QImage::Format_ARGB32));
    EXPECT_FALSE(model->cropSource().has_value());
    EXPECT_EQ(model->draft().iconFile(), std::nullopt);
    EXPECT_EQ(model->draft().presetIcon(), std::nullopt);
    EXPECT_TRUE(model->croppedImage().has_value());
}

}  // namespace
}  // namespace kelvo
