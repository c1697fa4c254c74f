/*
 * Times the removal of repeated days from a prepared list, reporting throughput in days read,
 * copies included.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "KelvoCore/Model/EventIdentity.hpp"

namespace {

// Thousands of days, every tenth a repeated copy of an earlier one.
std::vector<kelvo::Event> daysWithCopies(int count) {
    std::vector<kelvo::Event> days;
    days.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        // Half the index is always an earlier slot. Index 9 copies day 4, and index 19 copies day
        // 9, itself a copy, so day 4 recurs more than twice.
        days.push_back(index % 10 == 9 ? days[static_cast<std::size_t>(index / 2)] : kelvo::Event(kelvo::Date(0)));
    }
    return days;
}

void BM_EventIdentityUnique(benchmark::State& state) {
    const std::vector<kelvo::Event> days = daysWithCopies(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(kelvo::EventIdentity::unique(days));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EventIdentityUnique)->Arg(5000);

}  // namespace
