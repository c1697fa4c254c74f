// The festival library's added marks over 10,000 kept days and one keystroke's filter, on the
// tests' fake services.
#include <benchmark/benchmark.h>

#include "BenchmarkApplication.hpp"
#include "Kelvo/Services/Appearance/FestivalLibrary.hpp"
#include "Kelvo/Services/Shell/AppTimeZone.hpp"
#include "Kelvo/Views/MainWindow/EventQuery.hpp"
#include "Kelvo/Views/Festivals/FestivalAddedIndex.hpp"
#include "Kelvo/Views/Festivals/FestivalLibraryModel.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "MixedDays.hpp"
#include "ViewsHarness.hpp"

namespace kelvo {
namespace {

constexpr int dayCount = 10'000;

// Every row's mark after a store change: the index over the main window's days, which it has
// already read, then the festivals' and the terms' marks.
void BM_FestivalAddedIndex(benchmark::State& state) {
    benchmarkApplication();
    testing::ViewsHarness harness;
    benchmarks::fillMixedDays(harness, dayCount);
    const std::vector<Festival> rows = FestivalLibrary::load();
    const TimeZone zone = AppTimeZone::current(harness.defaults);
    std::vector<EventReference> days;
    for (const auto& stored : harness.store.mainContext().fetch(EventEntity::notDeleted())) {
        days.push_back(EventRowMapping::sharedEvent(*stored));
    }
    for (auto _ : state) {
        const FestivalAddedIndex index(days, zone);
        int added = 0;
        for (const Festival& row : rows) added += index.holds(row) ? 1 : 0;
        for (const SolarTerm term : SolarTerm::seasonalOrder()) added += index.holds(term) ? 1 : 0;
        benchmark::DoNotOptimize(added);
    }
}
BENCHMARK(BM_FestivalAddedIndex)->Unit(benchmark::kMillisecond);

// Typing one more character and taking it back, in the largest festival section and in the terms.
void BM_FestivalSearchKeystroke(benchmark::State& state) {
    benchmarkApplication();
    testing::ViewsHarness harness;
    EventQuery query(harness.store, harness.clock);
    FestivalLibraryModel model(harness.services, query, FestivalLibrary::load());
    const bool terms = state.range(0) == 1;
    model.setSection(terms ? FestivalSection::terms : FestivalSection::lunar);
    const QString shorter = terms ? QStringLiteral("秋") : QStringLiteral("节");
    const QString longer = terms ? QStringLiteral("秋分") : QStringLiteral("节日");
    bool flip = false;
    for (auto _ : state) {
        model.setSearch(flip ? shorter : longer);
        flip = !flip;
        benchmark::DoNotOptimize(model.count());
    }
}
BENCHMARK(BM_FestivalSearchKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvo
