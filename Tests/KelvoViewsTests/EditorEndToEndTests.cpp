#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

#include "FakeFileDialogs.hpp"
#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "Kelvo/Services/Reminders/NotificationService.hpp"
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
#include "Kelvo/Views/Editor/EditorIconPickerStandIn.hpp"
#include "Kelvo/Views/Editor/EventEditorView.hpp"
#include "Kelvo/Views/Editor/ExtraFields.hpp"
#include "Kelvo/Views/Editor/ReminderFields.hpp"
#include "Kelvo/Views/Editor/StoreEditorServices.hpp"
#include "Kelvo/Views/List/EventListRow.hpp"
#include "Kelvo/Views/List/EventListRows.hpp"
#include "Kelvo/Views/List/ListPageView.hpp"
#include "Kelvo/Views/MainWindow/EventListView.hpp"
#include "Kelvo/Views/MainWindow/LiveViewServices.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoPlatform/ManualScheduler.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "KelvoPlatform/Notifications/FakeNotificationCenter.hpp"
#include "TemporaryFolder.hpp"
#include "ViewsHarness.hpp"

namespace kelvo {
namespace {

using testing::settle;

// Writes are allowed; the store lives in the test's folder.
class OpenAccount : public AccountGuardAccess {
public:
    explicit OpenAccount(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::optional<std::string> preparationError() const override { return std::nullopt; }
    CloudSyncMode preparedMode() const override { return CloudSyncMode::disabled(); }
    std::filesystem::path storeURL() const override { return folder_ / "default.store"; }
    std::filesystem::path localDirectory() const override { return folder_; }
    void requireWritableSession() const override {}

private:
    std::filesystem::path folder_;
};

class MemoryPins : public PinStoreAccess {
public:
    bool isPinned(const UUID& eventID) const override { return pinned == eventID; }
    void releaseIfPinned(const UUID& eventID) override {
        if (isPinned(eventID)) pinned.reset();
    }
    bool needsLegacyAdoption() const override { return false; }
    void adoptLegacy(const std::vector<UUID>&, const std::optional<UUID>&) override {}
    void pin(const std::optional<UUID>& eventID, bool) override { pinned = eventID; }

    std::optional<UUID> pinned;
};

class QuietShell : public StoreShellAccess {
public:
    void dataChanged() override {}
    std::optional<UUID> selectedID() const override { return std::nullopt; }
    void setSelectedID(std::optional<UUID>) override {}
    void showError(const std::string& message) override { errors.push_back(message); }

    std::vector<std::string> errors;
};

class NoBackups : public BackupMergeAccess {
public:
    ImportSummary merge(const BackupFile&, ModelContext&, bool, const std::filesystem::path&) override {
        throw EventValidationError("no backups here");
    }
};

// The application's editor on a real store in a temporary folder, with the notification centre,
// the file dialogs and the list's neighbours faked; in Shanghai time.
struct StoredEditor : testing::ViewsHarness {
    StoredEditor() {
        KEnv env;
        env.timeZone = [] { return *TimeZone::named("Asia/Shanghai"); };
        env.iconImage = [this](const std::string& name) { return icons.load(name); };
        KEnv::install(&window, env);
        new QVBoxLayout(&window);
        window.resize(900, 760);
        window.show();
    }

    EventEditorView* open(const EditorRoute& route) {
        editor = makeEventEditor(route, editorServices, dialogs, [this] { ++dismissals; });
        window.layout()->addWidget(editor);
        settle();
        return editor;
    }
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

    testing::TemporaryFolder folder;
    BundleInfo bundle = BundleInfo::fromJson(R"({"CFBundleIdentifier": "com.kelvo.app"})");
    OpenAccount account{folder.path()};
    MemoryPins storePins;
    IconStore icons{[this] { return folder.file("Icons"); }};
    QuietShell shell;
    NoBackups backups;
    DataController controller{
        DataController::Environment{account, storePins, icons, defaults, bundle,
                                    AppPaths("com.kelvo.app", folder.file("config"), folder.file("data")), false,
                                    Clock::now()},
        DataController::WriteNeighbours{shell, backups}};
    FakeNotificationCenter center;
    ManualScheduler scheduler;
    NotificationService notifications{center, scheduler,
                                      NotificationService::Neighbours{
                                          .isPreview = [] { return false; },
                                          .writesBlocked = [] { return false; },
                                          .requiresRestart = [] { return false; },
                                          .identityBlocksWrites = [] { return false; },
                                          .storeFailedToStart = [] { return false; },
                                          .activeEvents = [] { return std::vector<EventReference>{}; },
                                          .now = [] { return Clock::now(); },
                                          .timeZone = [] { return *TimeZone::named("Asia/Shanghai"); },
                                          .selectDay = [](const UUID&) {},
                                      }};
    StoreEditorServices editorServices{controller, storePins, notifications, clock, defaults};
    test::FakeFileDialogs dialogs;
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
    editor->model().edit([](EventDraft& draft) {
        draft.setRecurrence(Recurrence::lunarYearly);
        draft.setLunarMonth(8);
        draft.setLunarDay(15);
    });
    settle();

    world.click(editor->reminderFold()->header());
    ReminderFields* reminder = editor->reminderFields();
    world.click(reminder->toggle());
    reminder->timeField()->selectAll();
    QTest::keyClicks(reminder->timeField(), QStringLiteral("07:30"));
    world.click(reminder->advance()->pills()[2]);

    world.click(editor->extrasFold()->header());
    ExtraFields* extras = editor->extraFields();
    world.click(extras->picker()->presetTile(EventIcon::gift));
    extras->noteField()->setFocus();
    extras->noteField()->insertPlainText(QStringLiteral("买月饼"));
    QTest::keyClick(extras->noteField(), Qt::Key_Return);
    extras->noteField()->insertPlainText(QStringLiteral("早点出发"));
    settle();

    ASSERT_TRUE(editor->doneButton()->isEnabled());
    world.click(editor->doneButton());
    EXPECT_EQ(world.center.authorizationRequests, 1) << "a reminder asks for the permission first";
    ASSERT_EQ(world.dismissals, 1) << (world.shell.errors.empty() ? "" : world.shell.errors.front());
    world.closeEditor();

    const auto rows = world.controller.activeEvents(world.controller.container().mainContext());
    ASSERT_EQ(rows.size(), 1u);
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
    delete list;

    // Reopened with every field as entered.
    EditorRoute route;
    route.eventID = saved.id();
    editor = world.open(route);
    EXPECT_EQ(editor->nameField()->toPlainText(), QStringLiteral("外婆生日"));
    EXPECT_EQ(editor->findChild<KPillSelector*>(QStringLiteral("calendarKind"))->selection(), 1);
    EXPECT_EQ(editor->model().draft().recurrence(), Recurrence::lunarYearly);
    EXPECT_EQ(editor->model().draft().lunarMonth(), 8);
    EXPECT_EQ(editor->model().draft().lunarDay(), 15);
    reminder = editor->reminderFields();
    EXPECT_TRUE(reminder->isVisible()) << "a day with its reminder on opens with the fold open";
    EXPECT_TRUE(reminder->toggle()->isChecked());
    EXPECT_EQ(reminder->timeField()->text(), QStringLiteral("07:30"));
    EXPECT_EQ(reminder->advance()->selection(), 2);
    world.click(editor->extrasFold()->header());
    extras = editor->extraFields();
    EXPECT_TRUE(EditorIconPickerStandIn::isMarked(extras->picker()->presetTile(EventIcon::gift)));
    EXPECT_EQ(extras->choiceTitle()->text(), QStringLiteral("礼物"));
    EXPECT_EQ(extras->noteField()->toPlainText(), QStringLiteral("买月饼\n早点出发"));
}

}  // namespace
}  // namespace kelvo
