/*
 * Runs the editor against a real store in a temporary folder and follows a day from the input
 * fields to the stored row, the list and a second editor. StoredEditor builds the controller, the
 * shared active days, the editor's services and one window that hosts whatever is opened. A saved
 * day goes through the controller into the model context, from which the tests read it back. Names
 * for the duplicate warning come from the shared active days instead, and a test can replace that
 * source to see who reads it and how often.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

#include "FakeFileDialogs.hpp"
#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "Kelvo/Services/Store/ActiveDays.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KPill.hpp"
#include "Kelvo/Theme/Controls/KPillSelector.hpp"
#include "Kelvo/Theme/Controls/KPlainButton.hpp"
#include "Kelvo/Theme/Controls/KToggle.hpp"
#include "Kelvo/Theme/Days/KEventCard.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Overlays/KOverlayHost.hpp"
#include "Kelvo/Theme/Text/KLineEdit.hpp"
#include "Kelvo/Theme/Text/KPlainTextEdit.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/Editor/EditorFold.hpp"
#include "Kelvo/Views/Editor/EventEditorView.hpp"
#include "Kelvo/Views/Editor/EventIconPicker.hpp"
#include "Kelvo/Views/Editor/ExtraFields.hpp"
#include "Kelvo/Views/Editor/ReminderFields.hpp"
#include "Kelvo/Views/Editor/StoreEditorServices.hpp"
#include "Kelvo/Views/List/EventListRow.hpp"
#include "Kelvo/Views/List/EventListRows.hpp"
#include "Kelvo/Views/List/ListPageView.hpp"
#include "Kelvo/Views/MainWindow/EventListView.hpp"
#include "Kelvo/Views/MainWindow/LiveViewServices.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "StoreOwnerNeighbours.hpp"
#include "TemporaryFolder.hpp"
#include "ViewsHarness.hpp"

namespace kelvo {
namespace {

using testing::MemoryPins;
using testing::NoBackups;
using testing::OpenAccount;
using testing::QuietShell;
using testing::settle;

// The application's editor on a real store in a temporary folder, with the notification centre,
// the file dialogs and the list's neighbours faked; in Shanghai time.
struct StoredEditor : testing::ViewsHarness {
    // The environment is installed on the window before any editor is added, so that widgets
    // inside it find the Shanghai time zone and the icon loader. The window also needs its layout
    // and has to be shown here, because click() insists on visible widgets.
    StoredEditor() {
        KEnv env;
        env.timeZone = [] { return *TimeZone::named("Asia/Shanghai"); };
        env.iconImage = [this](const std::string& name) { return icons.load(name); };
        KEnv::install(&window, env);
        new QVBoxLayout(&window);
        window.resize(900, 760);
        window.show();
    }

    // The dismiss callback only counts, so a finished editor stays in the window until
    // closeEditor() is called. Opening another one before that would leave both in the layout,
    // with the pointer to the first lost.
    EventEditorView* open(const EditorRoute& route) {
        editor = makeEventEditor(route, editorServices, dialogs, [this] { ++dismissals; });
        window.layout()->addWidget(editor);
        settle();
        return editor;
    }
    // A failed assertion here leaves only this helper, not the test that called it. Anything
    // inside a closed fold has to be revealed first, or the visibility check fails.
    void click(QWidget* widget) {
        ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settle();
    }
    void closeEditor() {
        delete editor;
        editor = nullptr;
        settle();
    }

    // Comes first because the account and the controller are built from its paths. Members are
    // destroyed in reverse order, so the folder also outlasts everything that uses files in it.
    testing::TemporaryFolder folder;
    BundleInfo bundle = BundleInfo::fromJson(R"({"CFBundleIdentifier": "com.kelvo.app"})");
    OpenAccount account{folder.path()};
    MemoryPins storePins;
    // Asks for the icon folder through a function each time it is needed, not once at
    // construction.
    IconStore icons{[this] { return folder.file("Icons"); }};
    QuietShell shell;
    NoBackups backups;
    DataController controller{
        DataController::Environment{account, storePins, icons, defaults, bundle,
                                    AppPaths("com.kelvo.app", folder.file("config"), folder.file("data")), false,
                                    Clock::now()},
        DataController::WriteNeighbours{shell, backups}};
    testing::QuietNotifications notifications;
    ActiveDays sharedDays{controller};
    // What the editor's services take for the shared active days.
    std::function<ActiveDays::Days()> activeDays = [this] { return sharedDays.current(); };
    StoreEditorServices editorServices{controller, storePins, notifications.service, clock, defaults,
                                       [this] { return activeDays(); }};
    test::FakeFileDialogs dialogs;
    // Declared after the store, the services and the dialogs, so it is destroyed before them. An
    // editor still open at the end of a test is deleted with the window while the objects it
    // refers to are alive.
    QWidget window;
    EventEditorView* editor = nullptr;
    int dismissals = 0;
};

TEST(EditorEndToEndTests, ALunarBirthdayWithReminderIconAndNoteIsSavedListedAndReopenedAsEntered) {
    StoredEditor world;
    EventEditorView* editor = world.open(EditorRoute{});

    editor->nameField()->insertPlainText(QStringLiteral("外婆生日"));  // QTest types ASCII only
    world.click(editor->findChild<KPillSelector*>(QStringLiteral("calendarKind"))->pills()[1]);
    ASSERT_EQ(editor->model().draft().calendarKind(), CalendarKind::lunar);
    // These values are written straight to the draft, as the fields that set them are not the
    // point here. The calendar kind was already switched through its pill, which the assertion
    // above confirms.
    editor->model().edit([](EventDraft& draft) {
        draft.setRecurrence(Recurrence::lunarYearly);
        draft.setLunarMonth(8);
        draft.setLunarDay(15);
    });
    settle();

    world.click(editor->reminderFold()->header());
    ReminderFields* reminder = editor->reminderFields();
    world.click(reminder->toggle());
    // Selecting the whole text makes the typed time replace the one already there. No Return
    // follows, so saving has to pick up the text as it stands; the row must then hold 7 and 30.
    reminder->timeField()->selectAll();
    QTest::keyClicks(reminder->timeField(), QStringLiteral("07:30"));
    // The pill at index 2 stands for three days ahead, as the saved value below shows.
    world.click(reminder->advance()->pills()[2]);

    world.click(editor->extrasFold()->header());
    ExtraFields* extras = editor->extraFields();
    // The group is chosen first because the gift tile must be visible before click() accepts it.
    world.click(extras->picker()->findChild<KPill*>(QStringLiteral("iconPicker.group.生活")));
    world.click(extras->picker()->tile(EventIcon::gift));
    extras->noteField()->setFocus();
    extras->noteField()->insertPlainText(QStringLiteral("买月饼"));
    // In the note, Return starts a new line and does not save, so the stored text has a line break
    // between the two parts.
    QTest::keyClick(extras->noteField(), Qt::Key_Return);
    extras->noteField()->insertPlainText(QStringLiteral("早点出发"));
    settle();

    ASSERT_TRUE(editor->doneButton()->isEnabled());
    world.click(editor->doneButton());
    EXPECT_EQ(world.notifications.center.authorizationRequests, 1) << "a reminder asks for the permission first";
    // The count reaches one only when the editor asks to be dismissed. If it does not, the first
    // error reported to the shell is printed as the likely cause.
    ASSERT_EQ(world.dismissals, 1) << (world.shell.errors.empty() ? "" : world.shell.errors.front());
    world.closeEditor();

    const auto rows = world.controller.activeEvents(world.controller.container().mainContext());
    ASSERT_EQ(rows.size(), 1u);
    // The row is turned back into an event to compare plain values with what was entered, without
    // looking at the editor again.
    const Event saved = EventRowMapping::event(*rows.front(), ImageBytes::included);
    EXPECT_EQ(saved.name(), "外婆生日");
    EXPECT_EQ(saved.calendarKind(), CalendarKind::lunar);
    EXPECT_EQ(saved.recurrence(), Recurrence::lunarYearly);
    EXPECT_EQ(saved.lunarMonth(), 8);
    EXPECT_EQ(saved.lunarDay(), 15);
    EXPECT_TRUE(saved.reminderEnabled());
    EXPECT_EQ(saved.reminderHour(), 7);
    EXPECT_EQ(saved.reminderMinute(), 30);
    EXPECT_EQ(saved.reminderAdvanceDays(), 3);
    EXPECT_EQ(saved.presetIcon(), EventIcon::gift);
    EXPECT_EQ(saved.iconFile(), std::nullopt);
    EXPECT_EQ(saved.note(), "买月饼\n早点出发");

    // Listed.
    LiveViewStore store(world.controller);
    // The list reads the same controller as the editor through its own view store. Its other
    // neighbours are the harness's fakes.
    ViewServices listServices{.store = store,
                              .pins = world.pins,
                              .guard = world.guard,
                              .conflicts = world.conflicts,
                              .router = world.router,
                              .clock = world.clock,
                              .defaults = world.defaults,
                              .undo = world.undo,
                              .newDay = [] {},
                              .closeTrayPanel = {},
                              .contents = {}};
    auto* list = new EventListView(listServices);
    world.window.layout()->addWidget(list);
    settle();
    std::vector<EventListRow*> listed = list->listPage()->rows()->boundRows();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed.front()->card()->nameText()->text(), QStringLiteral("外婆生日"));
    EXPECT_EQ(listed.front()->card()->tagText()->text(), QStringLiteral("每年农历"));
    // The list sits in the window, which lives as long as world, but its store and services are
    // locals that go earlier. It has to be deleted here, before they are.
    delete list;

    // Reopened with every field as entered.
    EditorRoute route;
    // An event id in the route opens the stored day, where an empty route starts a new one.
    route.eventID = saved.id();
    editor = world.open(route);
    EXPECT_EQ(editor->nameField()->toPlainText(), QStringLiteral("外婆生日"));
    EXPECT_EQ(editor->findChild<KPillSelector*>(QStringLiteral("calendarKind"))->selection(), 1);
    EXPECT_EQ(editor->model().draft().recurrence(), Recurrence::lunarYearly);
    EXPECT_EQ(editor->model().draft().lunarMonth(), 8);
    EXPECT_EQ(editor->model().draft().lunarDay(), 15);
    // The fold is not clicked open this time, since the visibility of the fields is what is being
    // checked.
    reminder = editor->reminderFields();
    EXPECT_TRUE(reminder->isVisible()) << "a day with its reminder on opens with the fold open";
    EXPECT_TRUE(reminder->toggle()->isChecked());
    EXPECT_EQ(reminder->timeField()->text(), QStringLiteral("07:30"));
    EXPECT_EQ(reminder->advance()->selection(), 2);
    world.click(editor->extrasFold()->header());
    extras = editor->extraFields();
    EXPECT_TRUE(extras->picker()->tile(EventIcon::gift)->isVisible()) << "the picker opens on the group of its icon";
    EXPECT_TRUE(extras->picker()->tile(EventIcon::gift)->isChecked());
    EXPECT_EQ(extras->choiceTitle()->text(), QStringLiteral("礼物"));
    EXPECT_EQ(extras->noteField()->toPlainText(), QStringLiteral("买月饼\n早点出发"));
}

// The editor knows the days through the shared read of the active days, made once per change for
// every reader; the store gives it only the row of the day it opens.
TEST(EditorEndToEndTests, TheEditorKnowsTheDaysThroughTheSharedReadOnly) {
    StoredEditor world;
    ModelContext& context = world.controller.container().mainContext();
    std::vector<Event> stored;
    for (const char* name : {"生日", "纪念日"}) {
        Event day = testing::day(name, testing::shanghaiDate(2026, 4, 1));
        // The rows are written through the context, without an editor, so the test fixes exactly
        // what the store holds.
        auto row = ModelObject::make(EventEntity::description());
        EventRowMapping::write(day, *row, ImageBytes::included);
        context.insert(row);
        stored.push_back(day);
    }
    context.save();

    // A shared read that disagrees with the store shows where the editor looks: it holds "生日" and
    // a day the store no longer has, not "纪念日".
    const auto held = std::make_shared<const std::vector<EventReference>>(std::vector<EventReference>{
        std::make_shared<const Event>(stored[0]),
        std::make_shared<const Event>(testing::day("旧名", testing::shanghaiDate(2026, 4, 1)))});
    world.activeDays = [held] { return held; };
    EventEditorView* editor = world.open(EditorRoute{});
    // 旧名 is only in the shared read and must warn, 纪念日 is only in the store and must not, and 生日
    // is in both. Each result therefore tells which of the two sources was asked.
    const struct {
        const char* typed;
        std::optional<std::string> warning;
    } names[] = {{"旧名", "旧名"}, {"纪念日", std::nullopt}, {"生日", "生日"}};
    for (const auto& name : names) {
        editor->model().edit([&](EventDraft& draft) { draft.setName(name.typed); });
        EXPECT_EQ(editor->model().duplicateName(), name.warning) << name.typed;
    }
    world.closeEditor();

    EditorRoute route;
    route.eventID = stored[0].id();
    editor = world.open(route);
    ASSERT_NE(editor->model().event(), nullptr);
    EXPECT_EQ(editor->model().event()->get(EventEntity::name), "生日") << "the opened day's row comes from the store";
    world.closeEditor();
    // This day is in the store but not in the shared read, so the editor finds no event for its
    // id.
    route.eventID = stored[1].id();
    EXPECT_EQ(world.open(route)->model().event(), nullptr) << "a day the shared read does not hold opens a new one";
    world.closeEditor();

    // On the real shared read: one read when the editor opens, none per keystroke nor for its own
    // save, and one for the next editor, which sees the saved day.
    world.shell.onDataChanged = [&world] { world.clock.dataChanged(); };
    int reads = 0;
    ActiveDays::Days last;
    // Counts a read whenever the days handed out differ from the last ones, not each call.
    // Repeated calls that return the same shared days add nothing. As last starts out empty, the
    // first call counts as one.
    world.activeDays = [&] {
        ActiveDays::Days days = world.sharedDays.current();
        if (days != last) ++reads;
        last = days;
        return days;
    };
    route.eventID = stored[0].id();
    editor = world.open(route);
    // Each name is settled separately, so a read made per keystroke would show up in the count.
    for (const char* typed : {"外", "外婆", "外婆生", "外婆生日"}) {
        editor->model().edit([typed](EventDraft& draft) { draft.setName(typed); });
        settle();
    }
    world.click(editor->doneButton());
    ASSERT_EQ(world.dismissals, 1) << (world.shell.errors.empty() ? "" : world.shell.errors.front());
    world.closeEditor();
    // Checked before the next editor opens, because that one adds the second read.
    EXPECT_EQ(reads, 1);
    editor = world.open(EditorRoute{});
    editor->model().edit([](EventDraft& draft) { draft.setName("外婆生日"); });
    EXPECT_EQ(editor->model().duplicateName(), "外婆生日");
    EXPECT_EQ(reads, 2);
}

TEST(EditorEndToEndTests, EditorsShareOneSetOfNamesWhileTheDaysStayTheSame) {
    StoredEditor world;
    ModelContext& context = world.controller.container().mainContext();
    // Saves after each row, so every call is a separate change to the stored days.
    const auto add = [&context](const char* name) {
        auto row = ModelObject::make(EventEntity::description());
        EventRowMapping::write(testing::day(name, testing::shanghaiDate(2026, 4, 1)), *row, ImageBytes::included);
        context.insert(row);
        context.save();
    };
    add("生日");
    // The first set is kept in names while the later ones are fetched, so both comparisons are
    // made against a set that still exists: an unchanged store must give the same one, a new day a
    // different one.
    const auto names = world.editorServices.existingNames();
    EXPECT_EQ(world.editorServices.existingNames(), names) << "nothing changed";
    EXPECT_EQ(names->sameAs("生日", std::nullopt), "生日");
    add("纪念日");
    const auto changed = world.editorServices.existingNames();
    EXPECT_NE(changed, names);
    EXPECT_EQ(changed->sameAs("纪念日", std::nullopt), "纪念日");
}

}  // namespace
}  // namespace kelvo
