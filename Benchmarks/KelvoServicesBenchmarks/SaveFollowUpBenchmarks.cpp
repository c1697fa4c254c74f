#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>

#include <QCoreApplication>

#include "AccountStoreFixture.hpp"
#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "Kelvo/Services/MenuBar/MenuBarLabelModel.hpp"
#include "Kelvo/Services/Publishing/WidgetSync.hpp"
#include "Kelvo/Services/Publishing/WidgetSyncNeighbours.hpp"
#include "Kelvo/Services/Reminders/NotificationService.hpp"
#include "Kelvo/Services/Shell/AppClock.hpp"
#include "Kelvo/Services/Shell/LaterTurns.hpp"
#include "Kelvo/Services/Store/ActiveDays.hpp"
#include "Kelvo/Services/Store/ConflictStoreReads.hpp"
#include "Kelvo/Services/Sync/ConflictCenter.hpp"
#include "KelvoCore/Editing/EventDraft.hpp"
#include "KelvoPlatform/ManualScheduler.hpp"
#include "KelvoPlatform/Notifications/FakeNotificationCenter.hpp"
#include "KelvoPlatform/SystemEvents/SystemEvents.hpp"

// What one save of a day sets off on the window's thread, wired as the application wires it: the
// store owner's data-changed call reaches the clock, whose effects refresh the tray label, schedule
// the widget publish and refresh the conflict center, and whose queued request re-plans the
// reminders once they have settled. All of them read the days through one ActiveDays.
namespace kelvo {
namespace {

using namespace benchmarks;

// A store of its own: these benchmarks write to it.
AccountStore& followedStore() {
    static AccountStore store(3, true);
    return store;
}

class ClockShell : public StoreShellAccess {
public:
    explicit ClockShell(AppClock& clock) : clock_(clock) {}
    void dataChanged() override { clock_.dataChanged(); }
    std::optional<UUID> selectedID() const override { return std::nullopt; }
    void setSelectedID(std::optional<UUID>) override {}
    void showError(const std::string&) override {}

private:
    AppClock& clock_;
};

struct FollowedSave {
    AccountStore& store = followedStore();
    UserDefaults defaults;
    SystemEvents events;
    AppClock clock{Date(800'000'000), TimeZone::utc(), defaults, events};
    ClockShell shell{clock};
    NoBackups backups;
    IconStore icons{[this] { return store.folder.path() / "Icons"; }};
    DataController controller{store.environment(icons), DataController::WriteNeighbours{shell, backups}};
    ModelContext& context = controller.container().mainContext();
    ActiveDays days{controller};
    const TimeZone zone = *TimeZone::named("Asia/Shanghai");

    MenuBarLabelModel label{{
        .activeEvents = [this] { return *days.current(); },
        .now = [this] { return clock.now(); },
        .sortMode = [] { return std::optional<std::string>(); },
        .timeZone = [this] { return zone; },
        .pinnedID = [] { return std::optional<UUID>(); },
        .thumbnail = [](const std::string&, double, double) { return std::optional<QImage>(); },
    }};

    // Only the scheduling is measured: the publish itself runs later, off this benchmark's clock,
    // so the widget scheduler is never run and its neighbours are never reached.
    ManualScheduler widgetScheduler;
    ApplicationWidgetSyncNeighbours widgetNeighbours;
    BundleInfo widgetBundle = BundleInfo::fromJson(
        R"({"CFBundleIdentifier": "com.kelvo.app", "KelvoWidgetAppGroup": "group.com.kelvo.bench"})");
    WidgetSync widgets{[this] { return days.current(); },
                       [this] { return store.folder.path() / "Widgets"; },
                       [](const std::string&) {},
                       {},
                       [] { return true; },
                       WidgetSync::Environment{widgetNeighbours, defaults, widgetBundle, widgetScheduler}};

    ManualScheduler conflictScheduler;
    ConflictStoreReads conflictReads{controller, days};
    ConflictCenter conflicts{ConflictCenter::Neighbours{
        .scheduler = conflictScheduler,
        .store = conflictReads,
        .icons = icons,
        .defaults = defaults,
        .application = nullptr,
        .scopedKey = [](std::string_view key) { return std::string(key); },
        .timeZone = [this] { return zone; },
    }};

    FakeNotificationCenter notificationCenter;
    ManualScheduler reminderScheduler;
    NotificationService reminders{notificationCenter, reminderScheduler,
                                  NotificationService::Neighbours{
                                      .isPreview = [] { return false; },
                                      .writesBlocked = [] { return false; },
                                      .requiresRestart = [] { return false; },
                                      .identityBlocksWrites = [] { return false; },
                                      .storeFailedToStart = [] { return false; },
                                      .activeEvents = [this] { return *days.current(); },
                                      .now = [this] { return clock.now(); },
                                      .timeZone = [this] { return zone; },
                                      .selectDay = [](const UUID&) {},
                                  }};

    std::vector<std::shared_ptr<ModelObject>> rows = context.fetch(EventEntity::notDeleted());

    FollowedSave() {
        controller.addMissingIndexes();
        // The fixture's images are not pictures, so no refresh could write their files: they are
        // laid down as a running application's first refresh would have left them.
        std::filesystem::create_directories(icons.directory());
        for (const auto& row : context.fetch(EventEntity::withIconFile())) {
            std::ofstream(icons.directory() / *row->get(EventEntity::iconFile)) << "icon";
        }
        // Long before this save, as in a running application.
        std::filesystem::last_write_time(icons.directory(),
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        clock.setEffects({
            .refreshMenuBarLabel = [this] { label.refresh(); },
            .scheduleWidgetPublish = [this](bool immediately) { widgets.schedule(false, immediately); },
            .refreshConflicts = [this] { conflicts.refresh(); },
            .rescheduleReminders = [this] { reminders.reschedule(); },
        });
        label.refresh();
        conflicts.refresh();
        settleReminders();
    }

    // The queued reminder request, then its run once the settle delay has passed.
    void settleReminders() {
        QCoreApplication::sendPostedEvents(&clock);
        reminderScheduler.advance(NotificationService::settleDelay);
    }

    // Each round renames another day, so that every saved day keeps the three revisions of the others.
    void renameDay(std::size_t round) {
        const auto& row = rows[round * 7919 % rows.size()];
        EventDraft draft(EventRowMapping::event(*row, ImageBytes::included), zone, TimeZone::system(), false);
        draft.setName("改名 " + std::to_string(round));
        controller.save(draft, row, context, std::nullopt);
    }
};

void ensureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "benchmark";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

void BM_SaveADayWithItsFollowUpsAmong10000DaysOfThreeRevisions(benchmark::State& state) {
    ensureApplication();
    FollowedSave followed;
    std::size_t round = 0;
    for (auto _ : state) {
        followed.renameDay(++round);
        followed.settleReminders();
    }
    state.counters["duplicateGroups"] = static_cast<double>(followed.conflicts.duplicateCount());
}
BENCHMARK(BM_SaveADayWithItsFollowUpsAmong10000DaysOfThreeRevisions)->Unit(benchmark::kMillisecond);

// The longest the window's thread goes without a turn for input or paint during one save: the
// save's own turn (its posted calls included), then each turn of the event loop after it, with
// the tray label and the conflict center on later turns as the application runs them. Target: < 50 ms.
void BM_LongestTurnOfASaveWithItsFollowUpsAmong10000DaysOfThreeRevisions(benchmark::State& state) {
    ensureApplication();
    FollowedSave followed;
    LaterTurns later;
    const LaterTurns::Piece label = later.add([&] { followed.label.refresh(); });
    const LaterTurns::Piece conflicts = later.add([&] { followed.conflicts.refresh(); });
    followed.clock.setEffects({
        .refreshMenuBarLabel = [&] { later.request(label); },
        .scheduleWidgetPublish = [&](bool immediately) { followed.widgets.schedule(false, immediately); },
        .refreshConflicts = [&] { later.request(conflicts); },
        .rescheduleReminders = [&] { followed.reminders.reschedule(); },
    });
    using Clock = std::chrono::steady_clock;
    const auto milliseconds = [](Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); };
    double longest = 0;
    std::size_t round = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        followed.renameDay(++round);
        QCoreApplication::sendPostedEvents();
        longest = std::max(longest, milliseconds(Clock::now() - start));
        for (int turn = 0; turn < 4; ++turn) {
            const auto turnStart = Clock::now();
            QCoreApplication::processEvents();
            longest = std::max(longest, milliseconds(Clock::now() - turnStart));
        }
        followed.reminderScheduler.advance(NotificationService::settleDelay);
    }
    state.counters["longest_turn_ms"] = longest;
}
BENCHMARK(BM_LongestTurnOfASaveWithItsFollowUpsAmong10000DaysOfThreeRevisions)->Unit(benchmark::kMillisecond);

// The conflict center's refresh alone, after a save it did not see (the clock is not told).
void BM_ConflictCenterRefreshAfterOneChangeAmong10000DaysOfThreeRevisions(benchmark::State& state) {
    ensureApplication();
    FollowedSave followed;
    followed.clock.setEffects({});
    std::size_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        followed.renameDay(++round);
        state.ResumeTiming();
        followed.conflicts.refresh();
    }
}
BENCHMARK(BM_ConflictCenterRefreshAfterOneChangeAmong10000DaysOfThreeRevisions)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo
