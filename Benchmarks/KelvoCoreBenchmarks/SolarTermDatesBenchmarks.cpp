#include <benchmark/benchmark.h>

#include "KelvoCore/Dates/SolarTerm.hpp"
#include "KelvoCore/Dates/SolarTermSearch.hpp"

namespace {

using kelvo::SolarTerm;

constexpr int searchesPerRound = 24 * 201;

// Every term of every supported year searched afresh, as the build does to fill the cache and as a
// process would without it. Target: within 2× of astronomy-engine's SearchSunLongitude in node over
// the same 4,824 searches (same starts, 10-day limit). Take the ratio in one sitting:
//   KelvoCoreBenchmarks --benchmark_filter=ColdSearches && node tools/calendar/solar-term-timing.js
// and divide this "Time" by the script's total (or "perSearch" by its time per search).
void BM_SolarTermInstantsAllColdSearches(benchmark::State& state) {
    for (auto _ : state) {
        for (auto year = SolarTerm::supportedYears.lowerBound; year <= SolarTerm::supportedYears.upperBound; ++year) {
            for (const SolarTerm term : SolarTerm::allCases()) {
                benchmark::DoNotOptimize(kelvo::solarTermSearch::instantUt(term.index(), static_cast<int>(year)));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * searchesPerRound);
    state.counters["perSearch"] = benchmark::Counter(
        searchesPerRound, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SolarTermInstantsAllColdSearches)->Unit(benchmark::kMillisecond);

// Every instant through SolarTerm: a process starts with all of them in its cache, so the first
// round (cold) and the later ones read the same entries.
void BM_SolarTermInstantsAll(benchmark::State& state) {
    for (auto _ : state) {
        for (auto year = SolarTerm::supportedYears.lowerBound; year <= SolarTerm::supportedYears.upperBound; ++year) {
            for (const SolarTerm term : SolarTerm::allCases()) benchmark::DoNotOptimize(term.instant(year));
        }
    }
    state.SetItemsProcessed(state.iterations() * searchesPerRound);
}
BENCHMARK(BM_SolarTermInstantsAll)->Unit(benchmark::kMillisecond);

void BM_SolarTermDateCached(benchmark::State& state) {
    const SolarTerm term = SolarTerm::qingming;
    const kelvo::TimeZone zone = *kelvo::TimeZone::named("Asia/Shanghai");
    benchmark::DoNotOptimize(term.instant(2025));  // fills the cache entry
    for (auto _ : state) benchmark::DoNotOptimize(term.date(2025, zone));
}
BENCHMARK(BM_SolarTermDateCached);

}  // namespace
