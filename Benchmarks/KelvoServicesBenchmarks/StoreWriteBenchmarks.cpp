#include <benchmark/benchmark.h>

#include "AccountStoreFixture.hpp"
#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"

// The store owner's writes as the running application makes them: the store's indexes added, as
// after the first frame, and the real icon store looking for files no day names any more.
namespace kelvo {
namespace {

using namespace benchmarks;

// A store of its own: these benchmarks use its days up.
AccountStore& writtenStore() {
    static AccountStore store(3, true);
    return store;
}

struct OpenedForWrites {
    IconStore icons{[] { return writtenStore().folder.path() / "Icons"; }};
    std::unique_ptr<DataController> controller = writtenStore().openForWrites(&icons);
    ModelContext& context = controller->container().mainContext();

    OpenedForWrites() { controller->addMissingIndexes(); }
};

// Each round renames another day, so that every saved day has the three revisions of the others
// rather than one history growing with the rounds.
void BM_SaveAnEditedDayOfAnIndexedStore(benchmark::State& state) {
    OpenedForWrites store;
    const auto rows = store.context.fetch(EventEntity::all());
    const TimeZone zone = *TimeZone::named("Asia/Shanghai");
    std::size_t round = 0;
    for (auto _ : state) {
        const auto& row = rows[round++ * 7919 % rows.size()];
        EventDraft draft(EventRowMapping::event(*row, ImageBytes::included), zone, TimeZone::system(), false);
        draft.setName("改名 " + std::to_string(round));
        store.controller->save(draft, row, store.context, std::nullopt);
    }
}
BENCHMARK(BM_SaveAnEditedDayOfAnIndexedStore)->Unit(benchmark::kMillisecond);

// Each round trashes the next 100 days first, untimed; ten of each hundred hold an image.
void BM_EmptyATrashOf100DaysOfAnIndexedStore(benchmark::State& state) {
    OpenedForWrites store;
    for (auto _ : state) {
        state.PauseTiming();
        const auto rows = store.context.fetch(EventEntity::notDeleted());
        for (std::size_t index = 0; index < 100 && index < rows.size(); ++index) {
            rows[index]->set(EventEntity::deletedAt, std::optional<Date>(Date(800'000'000)));
        }
        store.context.save();
        state.ResumeTiming();
        if (store.controller->emptyTrash(store.context) != 100) state.SkipWithError("not 100 days purged");
    }
}
// Each round uses up 100 of the days, so the rounds are counted.
BENCHMARK(BM_EmptyATrashOf100DaysOfAnIndexedStore)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace kelvo
