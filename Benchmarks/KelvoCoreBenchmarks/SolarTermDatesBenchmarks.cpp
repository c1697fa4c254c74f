#include <benchmark/benchmark.h>

#include "Astronomy/Astronomy.hpp"
#include "KelvoCore/Dates/SolarTerm.hpp"

namespace {

using kelvo::SolarTerm;

// What an empty instant cache does for every term of every supported year: one search each.
void BM_SolarTermInstantsAllColdSearches(benchmark::State& state) {
    for (auto _ : state) {
        for (auto year = SolarTerm::supportedYears.lowerBound; year <= SolarTerm::supportedYears.upperBound; ++year) {
            for (const SolarTerm term : SolarTerm::allCases()) {
                const int index = term.index();
                const kelvo::astro_time_t start =
                    kelvo::Astronomy_MakeTime(static_cast<int>(year), index / 2 + 1, index % 2 == 0 ? 1 : 15, 0, 0, 0.0);
                benchmark::DoNotOptimize(kelvo::Astronomy_SearchSunLongitude(term.longitude(), start, 10.0));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * 24 * 201);
}
BENCHMARK(BM_SolarTermInstantsAllColdSearches)->Unit(benchmark::kMillisecond);

void BM_SolarTermDateCached(benchmark::State& state) {
    const SolarTerm term = SolarTerm::qingming;
    const kelvo::TimeZone zone = *kelvo::TimeZone::named("Asia/Shanghai");
    benchmark::DoNotOptimize(term.instant(2025));  // fills the cache entry
    for (auto _ : state) benchmark::DoNotOptimize(term.date(2025, zone));
}
BENCHMARK(BM_SolarTermDateCached);

}  // namespace
