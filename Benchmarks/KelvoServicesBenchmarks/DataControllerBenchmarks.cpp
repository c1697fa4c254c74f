#include <benchmark/benchmark.h>

#include <memory>

#include "AccountStoreFixture.hpp"
#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "Kelvo/Services/Store/ActiveDays.hpp"
#include "Kelvo/Services/Store/ConflictStoreReads.hpp"
#include "Kelvo/Services/Sync/ConflictCenter.hpp"
#include "Kelvo/Services/Sync/SyncStatusService.hpp"
#include "KelvoPlatform/ManualScheduler.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"

namespace kelvo {
namespace {

using namespace benchmarks;

AccountStore& accountStore() {
    static AccountStore store(1, false);
    return store;
}

// With the lookup indexes the running application adds at its start.
AccountStore& storeWithHistories() {
    static AccountStore store(3, true);
    static const bool indexed = [] {
        store.open()->addMissingIndexes();
        return true;
    }();
    benchmark::DoNotOptimize(indexed);
    return store;
}

void BM_OpenAccountStoreOf10000DaysWithMaintenance(benchmark::State& state) {
    AccountStore& store = accountStore();
    for (auto _ : state) {
        const auto controller = store.open();
        if (controller->startupError()) state.SkipWithError(controller->startupError()->c_str());
        benchmark::DoNotOptimize(controller.get());
    }
}
BENCHMARK(BM_OpenAccountStoreOf10000DaysWithMaintenance)->Unit(benchmark::kMillisecond);

template <typename Query>
void runQuery(benchmark::State& state, Query query) {
    const auto controller = accountStore().open();
    ModelContext& context = controller->container().mainContext();
    // The running application has read the histories once since it started.
    query(*controller, context);
    for (auto _ : state) benchmark::DoNotOptimize(query(*controller, context));
}

void BM_ActiveEventsOf10000Days(benchmark::State& state) {
    runQuery(state, [](DataController& controller, ModelContext& context) { return controller.activeEvents(context); });
}
BENCHMARK(BM_ActiveEventsOf10000Days)->Unit(benchmark::kMillisecond);

// As in the running application, where the list holds every row's object, so a fetch finds them.
void BM_ActiveEventsOf10000DaysOfThreeRevisionsWhileTheListHoldsTheirRows(benchmark::State& state) {
    const auto controller = storeWithHistories().open();
    ModelContext& context = controller->container().mainContext();
    const auto listRows = context.fetch(EventEntity::all());
    controller->activeEvents(context);
    for (auto _ : state) benchmark::DoNotOptimize(controller->activeEvents(context));
}
BENCHMARK(BM_ActiveEventsOf10000DaysOfThreeRevisionsWhileTheListHoldsTheirRows)->Unit(benchmark::kMillisecond);

// What the tray label, the widgets, the reminders and the conflict center read after one save: the
// shared active days, of which only the saved day is read again.
void BM_ActiveDaysAfterSavingOneDayAmong10000DaysOfThreeRevisions(benchmark::State& state) {
    const auto controller = storeWithHistories().openForWrites();
    ModelContext& context = controller->container().mainContext();
    const auto listRows = context.fetch(EventEntity::notDeleted());
    const TimeZone zone = *TimeZone::named("Asia/Shanghai");
    ActiveDays days(*controller);
    days.current();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Through the store owner, as a save writes its revision: the other benchmarks share the store.
        const auto& row = listRows[static_cast<std::size_t>(++round) * 7919 % listRows.size()];
        EventDraft draft(EventRowMapping::event(*row, ImageBytes::included), zone, TimeZone::system(), false);
        draft.setName("改名 " + std::to_string(round));
        controller->save(draft, row, context, std::nullopt);
        state.ResumeTiming();
        benchmark::DoNotOptimize(days.current());
    }
}
BENCHMARK(BM_ActiveDaysAfterSavingOneDayAmong10000DaysOfThreeRevisions)->Unit(benchmark::kMillisecond);

void BM_PendingConflictsOf10000Days(benchmark::State& state) {
    runQuery(state, [](DataController& controller, ModelContext& context) {
        return controller.revisionStore().pendingConflicts(context);
    });
}
BENCHMARK(BM_PendingConflictsOf10000Days)->Unit(benchmark::kMillisecond);

void BM_RevisionIssuesOf10000Days(benchmark::State& state) {
    runQuery(state, [](DataController& controller, ModelContext& context) {
        return controller.revisionStore().revisionIssues(context);
    });
}
BENCHMARK(BM_RevisionIssuesOf10000Days)->Unit(benchmark::kMillisecond);

void BM_ReconcileUnchanged10000DaysOfThreeRevisions(benchmark::State& state) {
    const auto controller = storeWithHistories().open();
    ModelContext& context = controller->container().mainContext();
    controller->reconcileSyncedState(context, Date(800'000'000));
    for (auto _ : state) controller->reconcileSyncedState(context, Date(800'000'000));
}
BENCHMARK(BM_ReconcileUnchanged10000DaysOfThreeRevisions)->Unit(benchmark::kMillisecond);

// An import left rows away from their current version; the run brings them back. The mirror
// imports through the store owner's context; a write by another connection makes everything be
// read again.
void reconcileAfterImport(benchmark::State& state, std::size_t changedRows, bool byAnotherConnection) {
    AccountStore& store = storeWithHistories();
    const auto controller = store.open();
    ModelContext& context = controller->container().mainContext();
    controller->reconcileSyncedState(context, Date(800'000'000));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            std::unique_ptr<ModelContainer> other;
            if (byAnotherConnection) {
                other = std::make_unique<ModelContainer>(KelvoSchemaV8(), KelvoMigrationPlan(),
                                                         ModelConfiguration::file(store.file));
            }
            ModelContext& writer = other ? other->mainContext() : context;
            const auto rows = writer.fetch(EventEntity::all());
            for (std::size_t index = 0; index < rows.size(); index += rows.size() / changedRows) {
                rows[index]->set(EventEntity::name, "导入 " + std::to_string(round));
            }
            writer.save();
        }
        ++round;
        state.ResumeTiming();
        controller->reconcileSyncedState(context, Date(800'000'000));
    }
}

void BM_ReconcileAfterAnImportChanged1000Rows(benchmark::State& state) { reconcileAfterImport(state, 1000, true); }
BENCHMARK(BM_ReconcileAfterAnImportChanged1000Rows)->Unit(benchmark::kMillisecond);

void BM_ReconcileAfterAnImportChanged100RowsThroughTheOwner(benchmark::State& state) {
    reconcileAfterImport(state, 100, false);
}
BENCHMARK(BM_ReconcileAfterAnImportChanged100RowsThroughTheOwner)->Unit(benchmark::kMillisecond);

// The sync status's fingerprint and one refresh of the conflict center over the store of 10,000
// days with three revisions each and 1,000 attachments.
void BM_ContentFingerprintOf10000DaysOfThreeRevisions(benchmark::State& state) {
    const auto controller = storeWithHistories().open();
    ModelContext& context = controller->container().mainContext();
    for (auto _ : state) benchmark::DoNotOptimize(SyncStatusService::contentFingerprint(context));
}
BENCHMARK(BM_ContentFingerprintOf10000DaysOfThreeRevisions)->Unit(benchmark::kMillisecond);

void BM_ConflictCenterRefreshOf10000DaysOfThreeRevisions(benchmark::State& state) {
    AccountStore& store = storeWithHistories();
    const auto controller = store.open();
    ManualScheduler scheduler;
    ConflictStoreReads reads(*controller);
    IconStore icons([&store] { return store.folder.path() / "Icons"; });
    UserDefaults defaults;
    ConflictCenter center(ConflictCenter::Neighbours{
        .scheduler = scheduler,
        .store = reads,
        .icons = icons,
        .defaults = defaults,
        .application = nullptr,
        .scopedKey = [](std::string_view key) { return std::string(key); },
        .timeZone = [] { return TimeZone::utc(); },
    });
    for (auto _ : state) center.refresh();
    state.counters["duplicateGroups"] = static_cast<double>(center.duplicateCount());
}
BENCHMARK(BM_ConflictCenterRefreshOf10000DaysOfThreeRevisions)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo

namespace kelvo {
namespace {

using namespace benchmarks;

// The editor saves a renamed day of the store of 10,000 days with three revisions each. These two
// run last: they change the store the benchmarks above read.
void BM_SaveAnExistingDayAmong10000(benchmark::State& state) {
    const auto controller = storeWithHistories().openForWrites();
    ModelContext& context = controller->container().mainContext();
    const auto row = context.fetch(EventEntity::all())[dayCount / 2];
    const TimeZone zone = *TimeZone::named("Asia/Shanghai");
    int round = 0;
    for (auto _ : state) {
        EventDraft draft(EventRowMapping::event(*row, ImageBytes::included), zone, TimeZone::system(), false);
        draft.setName("改名 " + std::to_string(++round));
        controller->save(draft, row, context, std::nullopt);
    }
}
BENCHMARK(BM_SaveAnExistingDayAmong10000)->Unit(benchmark::kMillisecond);

// Emptying a trash of 100 days in that store; each round trashes the next 100 first, untimed.
void BM_EmptyATrashOf100DaysAmong10000(benchmark::State& state) {
    const auto controller = storeWithHistories().openForWrites();
    ModelContext& context = controller->container().mainContext();
    for (auto _ : state) {
        state.PauseTiming();
        const auto rows = context.fetch(EventEntity::notDeleted());
        for (std::size_t index = 0; index < 100 && index < rows.size(); ++index) {
            rows[index]->set(EventEntity::deletedAt, std::optional<Date>(Date(800'000'000)));
        }
        context.save();
        state.ResumeTiming();
        if (controller->emptyTrash(context) != 100) state.SkipWithError("not 100 days purged");
    }
}
// Each round uses up 100 of the days, so the rounds are counted.
BENCHMARK(BM_EmptyATrashOf100DaysAmong10000)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace kelvo
