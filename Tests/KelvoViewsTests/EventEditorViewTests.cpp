#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QVBoxLayout>

#include "FakeEditorServices.hpp"
#include "FakeFileDialogs.hpp"
#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KIconButton.hpp"
#include "Kelvo/Theme/Controls/KMenuFieldBase.hpp"
#include "Kelvo/Theme/Controls/KSectionHeader.hpp"
#include "Kelvo/Theme/Days/KDateField.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Overlays/KOverlayHost.hpp"
#include "Kelvo/Theme/Text/KParagraph.hpp"
#include "Kelvo/Theme/Text/KPlainTextEdit.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/Editor/EditorFold.hpp"
#include "Kelvo/Views/Editor/EventEditorPresentation.hpp"
#include "Kelvo/Views/Editor/EventEditorView.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/Clock.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

EditorRoute routeTo(const UUID& eventID) {
    EditorRoute route;
    route.eventID = eventID;
    return route;
}

// The result is dereferenced unchecked, so the arguments must name a real date: 29 February works
// for 2024 but not for 2025.
Date shanghaiDay(int year, int month, int day) {
    DateComponents fields;
    fields.year = year;
    fields.month = month;
    fields.day = day;
    return *DateEngine::gregorianCalendar(shanghai()).date(fields);
}

// One editor in a root that offers `room`, in Shanghai.
struct EditorFixture {
    // The room goes into the environment, which is where the dialog learns how large it may
    // become, and it has to be there before the editor is added.
    explicit EditorFixture(QSizeF room = {1000, 1000}) {
        KEnv env;
        env.timeZone = [] { return shanghai(); };
        env.overlayAvailableSize = room;
        KEnv::install(&root, env);
        new QVBoxLayout(&root);
    }
    // A null event opens a new day and a row opens that day for editing. Call it once per fixture,
    // after the services are prepared: a second call would add another editor and `view` would
    // lose the first.
    EventEditorView* open(std::shared_ptr<ModelObject> event = nullptr, std::optional<Date> initialDate = std::nullopt) {
        auto* model = new EditorModel(services, std::move(event), initialDate, [this] { ++dismissals; });
        view = new EventEditorView(model, dialogs);
        root.layout()->addWidget(view);
        root.show();
        settle();
        return view;
    }
    // Writes to the draft directly, bypassing the input widgets, and settles so that the widgets
    // have caught up when it returns.
    void edit(const std::function<void(EventDraft&)>& writes) {
        view->model().edit(writes);
        settle();
    }
    // Looks up by object name and type together; null means that no such widget exists, which some
    // tests use to prove that a menu is gone.
    template <class T = QWidget>
    T* find(const char* name) const {
        return view->findChild<T*>(QString::fromUtf8(name));
    }
    // Gives the note as a user would see it: an empty string stands for a missing paragraph, a
    // hidden one or a hidden container. The container itself must exist.
    QString note() const {
        auto* paragraph = find<QWidget>("repetitionNote")->findChild<KParagraph*>();
        return paragraph && !paragraph->isHidden() && find<QWidget>("repetitionNote")->isVisible() ? paragraph->text()
                                                                                                   : QString();
    }

    // Noon on 15 January 2025 in Shanghai. The expected dates below depend on it.
    Clock::ScopedOverride clockNow{instant("2025-01-15T04:00:00Z")};
    FakeEditorServices services;
    test::FakeFileDialogs dialogs;
    // Declared after the services and dialogs, so it is destroyed before them and the editor
    // inside it does not outlive what it uses.
    QWidget root;
    EventEditorView* view = nullptr;
    int dismissals = 0;
};

// Width and height are each capped by the room: 500 by 400 is taken whole, while 1392 by 805
// leaves the dialog at its own 650 by 600.
TEST(EventEditorViewTests, TheDialogTakesTheSmallerOfItsSizeAndTheRoom) {
    for (const auto& [room, size] : {std::pair{QSizeF(500, 400), QSize(500, 400)},
                                     std::pair{QSizeF(1392, 805), QSize(650, 600)}}) {
        EditorFixture f(room);
        f.open();
        EXPECT_EQ(f.view->size(), size);
    }
}

// A long name must push the countdown and the next date down without squeezing them or driving
// them out of the preview.
TEST(EventEditorViewTests, APreviewNameOfThreeLinesLeavesTheCountdownWhole) {
    EditorFixture f({1392, 805});
    f.open();
    f.edit([](EventDraft& draft) { draft.setName("一个名字很长很长的日子，长到在预览里要折成三行才放得下的那一种"); });
    QWidget* preview = f.view->previewContainer();
    auto* name = f.find<KParagraph>("previewName");
    QWidget* badge = f.find<QWidget>("previewBadge");
    auto* next = f.find<KText>("previewNextDate");
    ASSERT_TRUE(name && badge && next);
    // Brings the widgets into the preview's coordinates, since positions relative to different
    // parents could not be compared.
    const auto inPreview = [&](QWidget* widget) { return QRect(widget->mapTo(preview, QPoint(0, 0)), widget->size()); };
    // The cast drops the fraction of three line heights, because widget heights are whole pixels.
    EXPECT_GE(name->height(), static_cast<int>(3 * name->style().lineHeight())) << "the name shows all three lines";
    EXPECT_GE(inPreview(badge).top(), inPreview(name).bottom()) << "the countdown starts below the name";
    EXPECT_GE(badge->height(), badge->sizeHint().height()) << "the countdown is not squeezed";
    EXPECT_GE(inPreview(next).top(), inPreview(badge).bottom());
    EXPECT_TRUE(preview->rect().contains(inPreview(next))) << "the next date stays inside the preview";
}

TEST(EventEditorViewTests, ANewDayOpensEmptyWithItsDefaults) {
    EditorFixture f;
    f.open();
    EXPECT_EQ(f.find<KText>("editorTitle")->text(), QStringLiteral("新建一个日子"));
    // Asks the root instead of the application, so the check does not depend on the test window
    // being active.
    EXPECT_EQ(f.root.focusWidget(), f.view->nameField()) << "a new day starts in its name";
    EXPECT_EQ(f.view->nameField()->accessibleName(), QStringLiteral("日子名称"));
    EXPECT_FALSE(f.view->doneButton()->isEnabled());
    // An untouched empty name disables the done button silently. The three spaces typed below are
    // still no name, but now the message appears.
    EXPECT_TRUE(f.find<QWidget>("validationLine")->parentWidget()->isHidden()) << "no message for an empty name";
    EXPECT_EQ(f.view->reminderFold()->header()->accessibleDescription(), QStringLiteral("已折叠"));
    EXPECT_EQ(f.view->model().timeText(), "09:00");
    EXPECT_TRUE(f.view->previewContainer()->isVisible());
    EXPECT_EQ(f.view->previewContainer()->width(), 174);

    QTest::keyClicks(f.view->nameField(), QStringLiteral("   "));
    settle();
    EXPECT_FALSE(f.find<QWidget>("validationLine")->parentWidget()->isHidden());
    EXPECT_EQ(f.find<KText>("validationLine")->text(), QStringLiteral("请为这个日子起个名字"));
}

// The typed name has a space on either side and still matches, so the comparison ignores outer
// spaces. The warning informs and leaves saving possible.
TEST(EventEditorViewTests, TheDuplicateWarningNamesTheOtherDay) {
    EditorFixture f;
    f.services.addDay("生日");
    f.open();
    f.view->nameField()->insertPlainText(QStringLiteral(" 生日 "));  // QTest types ASCII only
    settle();
    EXPECT_TRUE(f.find<KText>("duplicateWarning")->isVisible());
    EXPECT_EQ(f.find<KText>("duplicateWarning")->text(),
              QStringLiteral("已有同名日子「生日」，仍可保存，但列表中会难以区分。"));
    EXPECT_TRUE(f.view->doneButton()->isEnabled());
}

// Walks one draft through several kinds of repetition; each step starts from what the previous one
// left, so the order of the edits matters.
TEST(EventEditorViewTests, TheDateRowAndTheRepetitionNoteFollowTheDraft) {
    EditorFixture f;
    f.open();
    f.edit([](EventDraft& draft) {
        draft.setName("纪念日");
        draft.setSolarDate(shanghaiDay(2024, 2, 29));
        draft.setRecurrence(Recurrence::yearly);
    });
    // The leap-day menu depends on the date as well as the rule: 29 February with a yearly rule
    // has it, and moving to 28 February removes the widget altogether.
    EXPECT_NE(f.find<KMenuFieldBase>("leapDayMenu"), nullptr);
    EXPECT_EQ(f.find<KMenuFieldBase>("leapDayMenu")->accessibleName(), QStringLiteral("闰日重复策略"));
    EXPECT_EQ(f.note(), QStringLiteral("只在存在 2 月 29 日的年份发生；平年跳过，不顺延。"));

    f.edit([](EventDraft& draft) { draft.setSolarDate(shanghaiDay(2024, 2, 28)); });
    EXPECT_EQ(f.find<KMenuFieldBase>("leapDayMenu"), nullptr);
    EXPECT_EQ(f.note(), QStringLiteral("所选日期是首次发生日，之后按此规则重复。"));

    f.edit([](EventDraft& draft) {
        // The 31st is missing from shorter months, and the month-end policy resolves that by
        // following the last day of each month.
        draft.setSolarDate(shanghaiDay(2026, 1, 31));
        draft.setRecurrence(Recurrence::monthly);
        draft.setMonthlyPolicy(MonthlyPolicy::monthEnd);
    });
    EXPECT_NE(f.find<KMenuFieldBase>("monthlyMenu"), nullptr);
    // This pointer is used again after the next edit, so the title must be relabelled in place and
    // not rebuilt.
    auto* dateTitle = f.find<KDateField>("dateField")->parentWidget()->findChild<KSectionHeader*>();
    EXPECT_EQ(dateTitle->text(), QStringLiteral("起算日期"));
    EXPECT_EQ(f.note(), QStringLiteral("从所选日期起，每个月的最后一天发生，随当月天数自动调整。"));

    f.edit([](EventDraft& draft) { draft.setRecurrence(Recurrence::yearlyWeekday); });
    EXPECT_EQ(dateTitle->text(), QStringLiteral("首次起算日期"));
    EXPECT_EQ(f.note(), QString());

    // Switching to the lunar calendar drops the yearly weekday rule left by the last step, so the
    // draft falls back to no repetition.
    f.edit([](EventDraft& draft) { draft.setCalendarKind(CalendarKind::lunar); });
    EXPECT_FALSE(f.find<KDateField>("dateField")->isVisible());
    EXPECT_EQ(f.view->model().draft().recurrence(), Recurrence::none);
    auto* menu = f.find<KMenuFieldBase>("recurrenceMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->accessibleName(), QStringLiteral("重复方式"));
}

// A solar term determines its own date, so a computed text replaces the date field. From the fixed
// clock the next Qingming is 4 April 2025.
TEST(EventEditorViewTests, ASolarTermDayShowsItsNextDateInPlaceOfTheDateField) {
    EditorFixture f;
    f.open();
    f.edit([](EventDraft& draft) {
        draft.setName("清明");
        draft.setRecurrence(Recurrence::solarTerm);
        draft.setSolarTerm(SolarTerm::qingming);
    });
    EXPECT_FALSE(f.find<KDateField>("dateField")->isVisible());
    EXPECT_EQ(f.find<KText>("solarTermDate")->text(), QStringLiteral("2025年4月4日"));
    EXPECT_FALSE(f.find<KMenuFieldBase>("recurrenceMenu")->isVisible()) << "a solar term is no menu choice";

    f.edit([](EventDraft& draft) { draft.setSolarDate(shanghaiDay(2100, 12, 31)); });
    // Moves the clock on to the morning of 30 December 2100 in Shanghai. The next Qingming then
    // falls in 2101, beyond the supported range, and the text says so in place of a date. Declared
    // after the fixture, this override ends before the fixture's own.
    Clock::ScopedOverride late(instant("2100-12-30T00:00:00Z"));
    // The same term is set again so that the draft is edited under the later clock.
    f.edit([](EventDraft& draft) { draft.setSolarTerm(SolarTerm::qingming); });
    EXPECT_EQ(f.find<KText>("solarTermDate")->text(), QStringLiteral("日期超出支持范围"));
}

TEST(EventEditorViewTests, SavingShowsItsStateAndAFailureTheErrorLine) {
    EditorFixture f;
    f.open();
    f.edit([](EventDraft& draft) {
        draft.setName("生日");
        // With a reminder on, saving first asks for permission. That holds the save open long
        // enough to read the button's waiting state.
        draft.setReminderEnabled(true);
    });
    QTest::keyClick(f.view->nameField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(f.view->doneButton()->text(), QStringLiteral("正在保存…"));
    EXPECT_FALSE(f.view->doneButton()->isEnabled());
    // Must be set before the answer, because the answer lets the waiting save run.
    f.services.saveFailure = "磁盘已满";
    f.services.answer(true);
    settle();
    EXPECT_EQ(f.find<KText>("errorLine")->text(), QStringLiteral("未能保存：磁盘已满"));
    EXPECT_TRUE(f.find<KText>("errorLine")->isVisible());
    EXPECT_EQ(f.view->doneButton()->text(), QStringLiteral("完成"));
    // After a failure the dialog stays open with its input, and the button is ready for another
    // try; no dismissal is counted.
    EXPECT_EQ(f.view->nameField()->toPlainText(), QStringLiteral("生日"));
    EXPECT_EQ(f.dismissals, 0);
}

// The refusal disables the done button and fills the error line, while the name field itself stays
// enabled and editable.
TEST(EventEditorViewTests, ADayWhoseImageHasNotArrivedOpensReadOnly) {
    EditorFixture f;
    const auto row = f.services.addDay("生日");
    // Set before the editor opens, so the refusal is already there when the row is loaded.
    f.services.historyRefusal = "这个版本的图片尚未下载完成，请稍后再编辑；原版本已保留。";
    f.open(row);
    EXPECT_EQ(f.find<KText>("editorTitle")->text(), QStringLiteral("编辑这个日子"));
    EXPECT_EQ(f.find<KText>("errorLine")->text(), QString::fromStdString(*f.services.historyRefusal));
    EXPECT_FALSE(f.view->doneButton()->isEnabled());
    EXPECT_TRUE(f.view->nameField()->isEnabled());
    EXPECT_FALSE(f.view->nameField()->isReadOnly());
}

// The editor as the main window shows it: an overlay of the host, opened by Ctrl+N or a row's
// "编辑日子", closed by every way of closing once.
struct EditorWindow {
    EditorWindow() {
        auto* layout = new QVBoxLayout(&window);
        auto* content = new QWidget;
        host = new KOverlayHost(content);
        layout->addWidget(host);
        KEnv env;
        env.timeZone = [] { return shanghai(); };
        KEnv::install(&window, env);
        // Binds the overlay to the route: a value opens the editor and closing it empties the
        // route again. The tests therefore open it by setting the route and check both ends after
        // closing.
        presentEventEditor(content, route.binding(), services, dialogs);
        auto* newDay = new QAction(&window);
        newDay->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
        window.addAction(newDay);
        QObject::connect(newDay, &QAction::triggered, &window, [this] { route.set(EditorRoute{}); });
        window.resize(900, 700);
        window.show();
        // Qt fires a window shortcut for the active window, so without this Ctrl+N could go
        // unheard.
        QApplication::setActiveWindow(&window);
        settle();
    }
    // Null means that no overlay is open or that the first one holds no editor.
    EventEditorView* editor() const {
        if (host->store().entries().empty()) return nullptr;
        QWidget* panel = host->store().window(host->store().entries().front().id);
        return panel ? panel->findChild<EventEditorView*>() : nullptr;
    }

    // The clock, services, dialogs and route come before the window, so they are still alive while
    // the window and its overlay are destroyed.
    Clock::ScopedOverride clockNow{instant("2025-01-15T04:00:00Z")};
    FakeEditorServices services;
    test::FakeFileDialogs dialogs;
    KState<std::optional<EditorRoute>> route;
    QWidget window;
    KOverlayHost* host = nullptr;
};

TEST(EventEditorSmokeTests, OverTheSmallestMainWindowTheEditorStaysInsideIt) {
    EditorWindow shown;
    // Resized and settled before the editor opens, so the dialog is measured against the small
    // window from the start.
    shown.window.resize(640, 460);
    settle();
    shown.route.set(EditorRoute{});
    settle();
    EventEditorView* editor = shown.editor();
    ASSERT_NE(editor, nullptr);
    const QRect panel = editor->window()->frameGeometry();
    EXPECT_LT(panel.width(), shown.window.width());
    EXPECT_LT(panel.height(), shown.window.height());
    EXPECT_LT(editor->width(), static_cast<int>(EventEditorView::maximumWidth)) << "the dialog shrinks with the window";
    EXPECT_TRUE(editor->doneButton()->isVisible());
    EXPECT_GE(editor->mapTo(editor->window(), editor->doneButton()->geometry().bottomLeft()).y(), 0);
    // Maps the button's lower edge into the editor; a dialog that shrank without its content would
    // push the footer past its height.
    EXPECT_LE(editor->doneButton()->mapTo(editor, QPoint(0, editor->doneButton()->height())).y(), editor->height())
        << "the footer's buttons stay on the dialog";
}

// Takes the whole path from shortcut to stored draft. No reminder is on, so Return saves without a
// permission question, and success clears the route and the overlay.
TEST(EventEditorSmokeTests, CtrlNOpensTheEditorAndReturnSavesTheTypedName) {
    EditorWindow shown;
    QTest::keyClick(&shown.window, Qt::Key_N, Qt::ControlModifier);
    settle();
    EventEditorView* editor = shown.editor();
    ASSERT_NE(editor, nullptr);
    editor->nameField()->insertPlainText(QStringLiteral("妈妈生日"));
    QTest::keyClick(editor->nameField(), Qt::Key_Return);
    settle();
    ASSERT_EQ(shown.services.saves.size(), 1u);
    EXPECT_EQ(shown.services.saves.front().draft.name(), "妈妈生日");
    EXPECT_EQ(shown.route.get(), std::nullopt);
    EXPECT_TRUE(shown.host->store().entries().empty());
}

// Closing while a save waits for permission must cancel that save. The three ways of closing run
// in one window, so anything left over from one round would disturb the next.
TEST(EventEditorSmokeTests, EditingARowShowsItsNameAndEveryCloseDismissesOnce) {
    EditorWindow shown;
    const auto row = shown.services.addDay("生日");
    enum class Close { closeButton, cancel, escape };
    for (const Close close : {Close::closeButton, Close::cancel, Close::escape}) {
        shown.route.set(routeTo(row->get(EventEntity::id)));
        settle();
        EventEditorView* editor = shown.editor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->findChild<KText*>(QStringLiteral("editorTitle"))->text(), QStringLiteral("编辑这个日子"));
        EXPECT_EQ(editor->nameField()->toPlainText(), QStringLiteral("生日"));
        editor->model().edit([](EventDraft& draft) { draft.setReminderEnabled(true); });
        // Leaves the save waiting on its question, so the close below happens in the middle of it.
        editor->model().save();
        switch (close) {
        case Close::closeButton: editor->closeButton()->click(); break;
        case Close::cancel: editor->cancelButton()->click(); break;
        case Close::escape: QTest::keyClick(editor->window(), Qt::Key_Escape); break;
        }
        settle();
        EXPECT_EQ(shown.route.get(), std::nullopt) << static_cast<int>(close);
        EXPECT_TRUE(shown.host->store().entries().empty()) << static_cast<int>(close);
        // Exactly one question in every round shows that the earlier ones were used up by their
        // answers.
        ASSERT_EQ(shown.services.questions.size(), 1u);
        // Permission arrives after the dialog has gone, and even a yes must not store anything.
        shown.services.answer(true);
        settle();
        EXPECT_TRUE(shown.services.saves.empty()) << "a save waiting for permission goes with its dialog";
    }
}

// A route can outlive its day. An id that matches no row opens the editor as a new day instead of
// failing or staying closed.
TEST(EventEditorSmokeTests, ARouteWhoseDayIsGoneOpensANewDay) {
    EditorWindow shown;
    shown.route.set(routeTo(UUID::random()));
    settle();
    ASSERT_NE(shown.editor(), nullptr);
    EXPECT_EQ(shown.editor()->findChild<KText*>(QStringLiteral("editorTitle"))->text(), QStringLiteral("新建一个日子"));
}

}  // namespace
}  // namespace kelvo
