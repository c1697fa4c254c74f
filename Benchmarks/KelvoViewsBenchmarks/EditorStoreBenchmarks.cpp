// Typing in the editor's name over the application's own store of 10,000 days with three
// revisions each: what the duplicate-name check costs per keystroke.
#include <benchmark/benchmark.h>

#include "AccountStoreFixture.hpp"
#include "BenchmarkApplication.hpp"
#include "Kelvo/Services/Shell/AppClock.hpp"
#include "Kelvo/Services/Store/ActiveDays.hpp"
#include "Kelvo/Views/Editor/EditorModel.hpp"
#include "Kelvo/Views/Editor/StoreEditorServices.hpp"
#include "KelvoPlatform/SystemEvents/SystemEvents.hpp"
#include "StoreOwnerNeighbours.hpp"

namespace kelvo {
namespace {

const Date now(800'000'000);

TimeZone shanghai() { return *TimeZone::named("Asia/Shanghai"); }

// The application's editor services on the store owner of that store.
struct StoredDays {
    benchmarks::AccountStore store{3, false};
    std::unique_ptr<DataController> controller = store.open();
    SystemEvents events;
    AppClock clock{now, shanghai(), store.defaults, events};
    testing::QuietNotifications notifications;
    ActiveDays days{*controller};
    StoreEditorServices services{*controller, store.pins, notifications.service, clock, store.defaults,
                                 [this] { return days.current(); }};
};

// One keystroke: the edit, then the warning the editor's view asks for after every change.
void BM_DuplicateCheckPerKeystrokeOverAStoreOf10000DaysOfThreeRevisions(benchmark::State& state) {
    benchmarkApplication();
    StoredDays days;
    EditorModel model(days.services, nullptr, now, [] {});
    benchmark::DoNotOptimize(model.duplicateName());  // the view's first look, as the editor opens
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        model.edit([longer](EventDraft& draft) { draft.setName(longer ? "日子 12" : "日子 1"); });
        benchmark::DoNotOptimize(model.duplicateName());
    }
}
BENCHMARK(BM_DuplicateCheckPerKeystrokeOverAStoreOf10000DaysOfThreeRevisions)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo
