/*
 * Checks the editor's field groups against a draft, first each group alone and then all of them in
 * the dialog. GroupFixture holds one model and a root widget; a test shows a group over the model,
 * changes the draft through edit() or the group's controls, and compares the two. Changes run both
 * ways: controls write to the draft, and the groups follow the draft once the event loop has
 * settled. DialogFixture places the groups in the real dialog, which works on a model of its own.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

#include "FakeEditorServices.hpp"
#include "FakeFileDialogs.hpp"
#include "Kelvo/Theme/Controls/KField.hpp"
#include "Kelvo/Theme/Controls/KMenuFieldBase.hpp"
#include "Kelvo/Theme/Controls/KPill.hpp"
#include "Kelvo/Theme/Controls/KPillSelector.hpp"
#include "Kelvo/Theme/Controls/KToggle.hpp"
#include "Kelvo/Theme/Days/CountdownBadgeView.hpp"
#include "Kelvo/Theme/Days/KDateField.hpp"
#include "Kelvo/Theme/Days/KNumberBadge.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Text/KLineEdit.hpp"
#include "Kelvo/Theme/Text/KParagraph.hpp"
#include "Kelvo/Theme/Text/KPlainTextEdit.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/Editor/DisplayFields.hpp"
#include "Kelvo/Views/Editor/EditorFold.hpp"
#include "Kelvo/Views/Editor/EventEditorView.hpp"
#include "Kelvo/Views/Editor/LunarFields.hpp"
#include "Kelvo/Views/Editor/LunarMonthCell.hpp"
#include "Kelvo/Views/Editor/PreviewCard.hpp"
#include "Kelvo/Views/Editor/WeekdayFields.hpp"
#include "KelvoCore/Support/Clock.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

// One field group over a new day's editor model, in a Shanghai root.
struct GroupFixture {
    // The environment is installed on the root before a group is added, so that widgets below it
    // can look it up, as the preview test does with KEnv::of().
    GroupFixture() {
        KEnv env;
        env.timeZone = [] { return shanghai(); };
        env.overlayAvailableSize = {1000, 1000};
        KEnv::install(&root, env);
        new QVBoxLayout(&root);
    }
    // The layout makes the root the parent of the group, so the root deletes it and the caller
    // must not. The returned pointer is the one passed in, with its own type kept.
    template <class Group>
    Group* show(Group* group) {
        root.layout()->addWidget(group);
        root.show();
        settle();
        return group;
    }
    // Settles after the change, so callers can check widgets directly. Going through model.edit()
    // alone would leave that step to the caller.
    void edit(const std::function<void(EventDraft&)>& writes) {
        model.edit(writes);
        settle();
    }
    // The switch to the lunar calendar is an edit of its own, settled before the date is written.
    // The date is always the first day of the month, and the combination is not checked: 2023 with
    // leap month 2 exists, 2024 with leap month 2 does not.
    void lunarOneOff(std::int64_t year, std::int64_t month, bool leap) {
        edit([](EventDraft& draft) { draft.setCalendarKind(CalendarKind::lunar); });
        edit([&](EventDraft& draft) {
            draft.setLunarSolarYear(year);
            draft.setLunarMonth(month);
            draft.setIsLeapMonth(leap);
            draft.setLunarDay(1);
        });
    }

    // Noon on 15 January 2025 in Shanghai, which is eight hours ahead of the given instant. It
    // comes first so that the model is created under the fixed time and the override lasts until
    // the other members are gone.
    Clock::ScopedOverride clockNow{instant("2025-01-15T04:00:00Z")};
    FakeEditorServices services;
    EditorModel model{services, nullptr, std::nullopt, [] {}};
    // Declared after the model, so it is destroyed first and takes the groups with it while the
    // model they point to still exists.
    QWidget root;
};

// Types over the selected text and stops there. The draft changes only when the caller ends the
// typing, for example with Return.
void typeYear(KLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClicks(field, text);
}

TEST(LunarFieldsTests, TheYearIsReadWhenTypingEndsAndTextThatDoesNotReadShowsTheYearAgain) {
    GroupFixture f;
    auto* fields = f.show(new LunarFields(&f.model));
    f.lunarOneOff(2024, 1, false);
    KLineEdit* year = fields->yearEdit();
    EXPECT_EQ(year->text(), QStringLiteral("2024"));

    typeYear(year, QStringLiteral("2023"));
    EXPECT_EQ(f.model.draft().lunarSolarYear(), 2024) << "nothing is read while typing";
    QTest::keyClick(year, Qt::Key_Return);
    EXPECT_EQ(f.model.draft().lunarSolarYear(), 2023);

    // The cases share one field and run in order. Text that is not a number brings back 2023, the
    // year set above, while 2150 is cut to 2100. The case that changes the year therefore has to
    // stay last.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("abc"), QStringLiteral("2023")},
        {QString(), QStringLiteral("2023")},
        {QStringLiteral("2150"), QStringLiteral("2100")},
    };
    for (const auto& [typed, shown] : cases) {
        typeYear(year, typed);
        QTest::keyClick(year, Qt::Key_Return);
        settle();
        EXPECT_EQ(year->text(), shown) << typed.toStdString();
        EXPECT_EQ(QString::number(f.model.draft().lunarSolarYear()), shown) << typed.toStdString();
    }
}

TEST(LunarFieldsTests, AMonthCellChangesOnlyTheMonthAndMarksItselfSelected) {
    GroupFixture f;
    auto* fields = f.show(new LunarFields(&f.model));
    f.lunarOneOff(2023, 2, true);
    ASSERT_EQ(fields->monthCells().size(), 12u);
    EXPECT_EQ(fields->monthCells().front()->text(), QStringLiteral("正月"));
    EXPECT_EQ(fields->monthCells().back()->text(), QStringLiteral("腊月"));

    // The cells count from zero, so index 4 is the fifth month. The leap switch stays on although
    // the leap month of 2023 is the second: a cell does not correct the rest of the draft.
    fields->monthCells()[4]->click();
    settle();
    EXPECT_EQ(f.model.draft().lunarMonth(), 5);
    EXPECT_TRUE(f.model.draft().isLeapMonth()) << "the leap switch keeps its value";
    EXPECT_EQ(f.model.draft().lunarSolarYear(), 2023);
    for (std::size_t index = 0; index < 12; ++index) {
        EXPECT_EQ(fields->monthCells()[index]->accessibleSelected(), index == 4) << index;
    }
}

TEST(LunarFieldsTests, TheSwitchTheDaysAndTheNotesFollowTheDraft) {
    GroupFixture f;
    auto* fields = f.show(new LunarFields(&f.model));
    // 2024 has no leap second month, so a switch that is off cannot be turned on.
    f.lunarOneOff(2024, 2, false);
    EXPECT_FALSE(fields->leapSwitch()->isEnabled());
    EXPECT_TRUE(fields->yearField()->isVisible());

    f.edit([](EventDraft& draft) { draft.setLunarSolarYear(2023); });
    EXPECT_TRUE(fields->leapSwitch()->isEnabled()) << "a year with that leap month";
    fields->leapSwitch()->click();
    settle();
    EXPECT_TRUE(f.model.draft().isLeapMonth());

    // Moving to 2024 with the leap month on leaves a date that does not exist. The draft is not
    // repaired; the notes explain the problem and the switch stays usable so that the user can get
    // out of it.
    typeYear(fields->yearEdit(), QStringLiteral("2024"));
    QTest::keyClick(fields->yearEdit(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(fields->leapSwitch()->isEnabled()) << "a switch that is on can always go off";
    EXPECT_EQ(fields->notes(), (QStringList{QStringLiteral("这一年没有所选闰月，请关闭闰月或选择其他年份。"),
                                            QStringLiteral("这一年没有所选日期，或已超过 2100-12-31，请调整日期。")}));
    EXPECT_TRUE(fields->dayNames().isEmpty()) << "the month does not exist";

    f.edit([](EventDraft& draft) { draft.setIsLeapMonth(false); });
    EXPECT_TRUE(fields->notes().isEmpty());
    EXPECT_EQ(fields->dayNames().size(), 30) << "2024's 二月 has thirty days";

    // A yearly lunar day belongs to no particular year, so the year field goes away and the switch
    // is enabled even though it is off and 2024 lacks that leap month.
    f.edit([](EventDraft& draft) { draft.setRecurrence(Recurrence::lunarYearly); });
    EXPECT_FALSE(fields->yearField()->isVisible());
    EXPECT_TRUE(fields->leapSwitch()->isEnabled());
    ASSERT_EQ(fields->dayNames().size(), 30);
    EXPECT_EQ(fields->dayNames().front(), QStringLiteral("初一"));
    EXPECT_EQ(fields->dayNames().back(), QStringLiteral("三十"));
}

TEST(WeekdayFieldsTests, TheNoteShowsForEveryOrdinal) {
    GroupFixture f;
    auto* fields = f.show(new WeekdayFields(&f.model));
    f.edit([](EventDraft& draft) { draft.setRecurrence(Recurrence::yearlyWeekday); });
    EXPECT_EQ(fields->monthMenu()->accessibleName(), QStringLiteral("月份"));
    // The fifth weekday is the one the note is about, but the text must stay the same for the
    // first to the fourth and for -1 as well. Only the ordinal varies; the other two numbers of
    // the rule stay fixed.
    for (const std::int64_t ordinal : {1, 2, 3, 4, 5, -1}) {
        f.edit([ordinal](EventDraft& draft) { draft.setWeekdayRule({5, ordinal, 1}); });
        auto* note = fields->findChild<KParagraph*>(QStringLiteral("weekdayNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisible()) << ordinal;
        EXPECT_EQ(note->text(), QStringLiteral("每年自动计算；当月没有第五个所选星期时，跳过该年。"));
    }
}

TEST(DisplayFieldsTests, TheUnitsFollowTheRepetitionAndTheStartControlsTheStyle) {
    GroupFixture f;
    auto* fields = f.show(new DisplayFields(&f.model));
    // Reads the pills again on each call and returns their state in display order, so one
    // comparison covers all four.
    const auto enabledPills = [&] {
        std::vector<bool> enabled;
        for (KPill* pill : fields->unitSelector()->pills()) enabled.push_back(pill->isEnabled());
        return enabled;
    };
    EXPECT_EQ(enabledPills(), (std::vector<bool>{true, true, true, true}));
    f.edit([](EventDraft& draft) { draft.setRecurrence(Recurrence::weekly); });
    EXPECT_EQ(enabledPills(), (std::vector<bool>{true, false, false, false}));
    // Clicking a disabled button does nothing in Qt, so the draft can be checked at once without
    // settling.
    fields->unitSelector()->pills()[2]->click();
    EXPECT_EQ(f.model.draft().displayUnit(), DisplayUnit::day) << "a disabled pill writes nothing";
    // Back to a day that does not repeat, because the first text of the start note expected below
    // is the one for such a day.
    f.edit([](EventDraft& draft) { draft.setRecurrence(Recurrence::none); });

    EXPECT_FALSE(fields->startControls()->isVisible());
    f.edit([](EventDraft& draft) { draft.setDisplayStyle(DisplayStyle::bar); });
    EXPECT_TRUE(fields->startToggle()->isVisible());
    EXPECT_FALSE(fields->startField()->isVisible());
    EXPECT_EQ(fields->startNote()->text(), QStringLiteral("不设置时从创建当天开始。"));

    fields->startToggle()->click();
    settle();
    EXPECT_TRUE(f.model.hasStart());
    EXPECT_TRUE(fields->startField()->isVisible());
    EXPECT_EQ(fields->startField()->accessibleName(), QStringLiteral("进度起始日期"));
    f.edit([](EventDraft& draft) { draft.setRecurrence(Recurrence::yearly); });
    EXPECT_EQ(fields->startNote()->text(), QStringLiteral("首次使用所选起点，之后进度随周期重置。"));

    // Leaving the bar style hides the start controls but does not clear the date, so choosing a
    // bar again finds the start as it was set.
    f.edit([](EventDraft& draft) { draft.setDisplayStyle(DisplayStyle::text); });
    EXPECT_FALSE(fields->startControls()->isVisible());
    EXPECT_TRUE(f.model.hasStart());
    EXPECT_TRUE(f.model.draft().startDate().has_value());
}

TEST(PreviewCardTests, TheCountdownIsTheNumberBadgeForTextAndTheStylesBadgeOtherwise) {
    GroupFixture f;
    auto* card = f.show(new PreviewCard(&f.model));
    // One card goes through all styles in turn, so each round also checks that the badge of the
    // style before it has been removed.
    for (const DisplayStyle style : DisplayStyle::allCases()) {
        f.edit([style](EventDraft& draft) { draft.setDisplayStyle(style); });
        auto* number = card->countdown()->findChild<KNumberBadge*>();
        auto* progress = card->countdown()->findChild<CountdownBadgeView*>();
        if (style == DisplayStyle::text) {
            ASSERT_NE(number, nullptr);
            EXPECT_EQ(progress, nullptr);
            const KEnv& env = KEnv::of(card);
            // The expected size is computed from the theme in the card's own environment, not
            // written as a number, so a change to the theme does not break the test.
            EXPECT_EQ(number->layout().number.runs.front().style.pixelSize,
                      NumberBadgeLayout::numberStyle(env.theme, 42).pixelSize);
        } else {
            EXPECT_EQ(number, nullptr) << style.rawValue();
            ASSERT_NE(progress, nullptr) << style.rawValue();
            EXPECT_EQ(progress->model().style, style) << style.rawValue();
        }
        EXPECT_TRUE(card->nextDate()->isVisible());
        EXPECT_FALSE(card->noDate()->isVisible());
    }
}

TEST(PreviewCardTests, ADateThatDoesNotResolveWaitsAndALunarDayShowsItsLunarDate) {
    GroupFixture f;
    auto* card = f.show(new PreviewCard(&f.model));
    EXPECT_FALSE(card->lunarDate()->isVisible()) << "a Gregorian day has no lunar line";
    f.lunarOneOff(2023, 2, true);
    EXPECT_TRUE(card->lunarDate()->isVisible());
    EXPECT_EQ(card->lunarDate()->text(), QStringLiteral("闰二月初一"));

    // Only the year changes, so the draft still asks for a leap second month, which 2024 does not
    // have. With no date to count to, the card shows the waiting text and drops the next date, the
    // lunar line and the number badge.
    f.edit([](EventDraft& draft) { draft.setLunarSolarYear(2024); });
    EXPECT_TRUE(card->noDate()->isVisible());
    EXPECT_EQ(card->noDate()->text(), QStringLiteral("日期待确认"));
    EXPECT_FALSE(card->nextDate()->isVisible());
    EXPECT_FALSE(card->lunarDate()->isVisible());
    EXPECT_EQ(card->countdown()->findChild<KNumberBadge*>(), nullptr);
}

TEST(PreviewCardTests, TheNameIsShownAsTypedAndThePinSwitchOnlyChangesTheDraft) {
    GroupFixture f;
    auto* card = f.show(new PreviewCard(&f.model));
    EXPECT_EQ(card->name(), QStringLiteral("一个值得期待的日子"));
    // Only an empty name gets the placeholder. Two spaces count as a name here and are shown
    // untrimmed.
    f.edit([](EventDraft& draft) { draft.setName("  "); });
    EXPECT_EQ(card->name(), QStringLiteral("  "));

    card->pinToggle()->click();
    settle();
    EXPECT_TRUE(f.model.draft().pinned());
    EXPECT_TRUE(card->pinToggle()->isChecked());
    // The pin waits in the draft like any other field until the editor saves.
    EXPECT_TRUE(f.services.saves.empty());
}

// The groups in the dialog itself.
struct DialogFixture : GroupFixture {
    // The view gets a second model on the same services. The inherited model, and with it edit()
    // and lunarOneOff(), does not reach the dialog, so tests change the draft through
    // view->model() and settle themselves.
    DialogFixture() {
        auto* model = new EditorModel(services, nullptr, std::nullopt, [] {});
        view = show(new EventEditorView(model, dialogs));
    }
    test::FakeFileDialogs dialogs;
    EventEditorView* view = nullptr;
};

TEST(EditorFieldGroupsTests, TheDialogShowsEachGroupForItsDraftAndReturnInTheYearCommitsBeforeSaving) {
    DialogFixture f;
    EditorModel& model = f.view->model();
    EXPECT_FALSE(f.view->lunarFields()->isVisible());
    EXPECT_FALSE(f.view->weekdayFields()->isVisible());
    EXPECT_NE(f.view->previewContainer()->findChild<PreviewCard*>(), nullptr);
    EXPECT_NE(f.view->displayFold()->content()->findChild<DisplayFields*>(), nullptr);

    model.edit([](EventDraft& draft) { draft.setRecurrence(Recurrence::yearlyWeekday); });
    settle();
    EXPECT_TRUE(f.view->weekdayFields()->isVisible());

    // The name and the calendar change in one edit. The day was repeating by weekday until now,
    // and the lunar calendar must replace the weekday group with the lunar one.
    model.edit([](EventDraft& draft) {
        draft.setName("春节");
        draft.setCalendarKind(CalendarKind::lunar);
    });
    settle();
    EXPECT_TRUE(f.view->lunarFields()->isVisible());
    EXPECT_FALSE(f.view->weekdayFields()->isVisible());
    // The dialog's accessor returns a widget around the group, so the group itself is looked up
    // inside it.
    auto* year = f.view->lunarFields()->findChild<LunarFields*>()->yearEdit();
    typeYear(year, QStringLiteral("2026"));
    // One key press has to do two things in order: read the typed year into the draft, then save.
    // If the save ran first, the recorded draft would still carry the earlier year instead of
    // 2026.
    QTest::keyClick(year, Qt::Key_Return);
    settle();
    ASSERT_EQ(f.services.saves.size(), 1u);
    EXPECT_EQ(f.services.saves.front().draft.lunarSolarYear(), 2026);
}

}  // namespace
}  // namespace kelvo
