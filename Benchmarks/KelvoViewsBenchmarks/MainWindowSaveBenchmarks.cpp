// One day saved from the editor as the main window sees it, over the application's own store of
// 10,000 days with three revisions each: the editor opening on the day, the duplicate-name check,
// the save, the list reading its days again and the window's model rebuilding, until the event
// loop is quiet. The clock's data-changed call reads the shared active days as the tray label does.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "AccountStoreFixture.hpp"
#include "BenchmarkApplication.hpp"
#include "Kelvo/Services/Shell/AppClock.hpp"
#include "Kelvo/Services/Store/ActiveDays.hpp"
#include "Kelvo/Views/Editor/EditorModel.hpp"
#include "Kelvo/Views/Editor/StoreEditorServices.hpp"
#include "Kelvo/Views/MainWindow/EventQuery.hpp"
#include "Kelvo/Views/MainWindow/LiveViewServices.hpp"
#include "Kelvo/Views/MainWindow/MainWindowModel.hpp"
#include "StoreOwnerNeighbours.hpp"
#include "ViewsHarness.hpp"

namespace kelvo {
namespace {

// A store of its own: this benchmark writes to it.
benchmarks::AccountStore& savedStore() {
    static benchmarks::AccountStore store(3, true);
    return store;
}

// The store owner, the list and its model and the editor's services on one store, wired as the
// application wires them; the list's other neighbours are the tests' fakes.
struct MainWindowOnStore : testing::ViewsHarness {
    benchmarks::AccountStore& store = savedStore();
    testing::QuietShell shell;
    testing::NoBackups backups;
    DataController controller{store.environment(store.icons), DataController::WriteNeighbours{shell, backups}};
    ActiveDays days{controller};
    LiveViewStore liveStore{controller};
    ViewServices liveServices = servicesOn(liveStore, pins);
    EventQuery query{liveStore, clock};
    MainWindowModel model{liveServices, query};
    testing::QuietNotifications notifications;
    StoreEditorServices editor{controller, store.pins, notifications.service, clock, defaults,
                               [this] { return days.current(); }};
    std::vector<UUID> ids;

    MainWindowOnStore() {
        controller.addMissingIndexes();
        shell.onDataChanged = [this] { clock.dataChanged(); };
        AppClock::Effects effects;
        effects.refreshMenuBarLabel = [this] { days.current(); };
        clock.setEffects(std::move(effects));
        for (const auto& row : controller.container().mainContext().fetch(EventEntity::notDeleted())) {
            ids.push_back(row->get(EventEntity::id));
        }
        // As a running application holds them after its start: the shared days and the histories read.
        days.current();
        controller.activeEvents(controller.container().mainContext());
        settleEvents();
    }

    static void settleEvents() {
        for (int turn = 0; turn < 4; ++turn) QApplication::processEvents();
    }

    // Opens the editor on another day each round, renames it and saves, as the editor's view does:
    // it asks for the duplicate warning when it opens and after every change.
    void renameDay(std::size_t round) {
        EditorModel editing(editor, editor.event(ids[round * 7919 % ids.size()]), std::nullopt, [] {});
        benchmark::DoNotOptimize(editing.duplicateName());
        editing.edit([round](EventDraft& draft) { draft.setName("改名 " + std::to_string(round)); });
        benchmark::DoNotOptimize(editing.duplicateName());
        editing.save();
        benchmark::DoNotOptimize(editing.duplicateName());
        settleEvents();
    }
};

void BM_SaveADayFromTheEditorAsTheMainWindowSeesItAmong10000DaysOfThreeRevisions(benchmark::State& state) {
    benchmarkApplication();
    MainWindowOnStore window;
    std::size_t round = 0;
    const int readsBefore = window.query.generation();
    for (auto _ : state) window.renameDay(++round);
    state.counters["listReadsPerSave"] =
        static_cast<double>(window.query.generation() - readsBefore) / static_cast<double>(round);
}
BENCHMARK(BM_SaveADayFromTheEditorAsTheMainWindowSeesItAmong10000DaysOfThreeRevisions)->Unit(benchmark::kMillisecond);

// Opening the editor on a day and closing it again, nothing saved, as the view asks for the
// duplicate warning when it opens.
void BM_OpenAndCloseTheEditorOnADayAmong10000DaysOfThreeRevisions(benchmark::State& state) {
    benchmarkApplication();
    MainWindowOnStore window;
    std::size_t round = 0;
    for (auto _ : state) {
        EditorModel editing(window.editor, window.editor.event(window.ids[++round * 7919 % window.ids.size()]),
                            std::nullopt, [] {});
        benchmark::DoNotOptimize(editing.duplicateName());
    }
}
BENCHMARK(BM_OpenAndCloseTheEditorOnADayAmong10000DaysOfThreeRevisions)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo
