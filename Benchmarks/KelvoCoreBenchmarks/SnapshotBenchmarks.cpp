#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "KelvoCore/Engine/EventCalendarSnapshot.hpp"
#include "KelvoCore/Engine/EventListSnapshot.hpp"
#include "MixedDays.hpp"

namespace {

using kelvo::Date;
using kelvo::EventReference;
using kelvo::benchmarks::sharedMixedDays;

const kelvo::TimeZone& shanghai() {
    static const kelvo::TimeZone zone = *kelvo::TimeZone::named("Asia/Shanghai");
    return zone;
}

const Date now = Date::fromSecondsSince1970(1717243200);  // 2024-06-01 20:00 in Shanghai

// Seconds per day, shown in the units the figure needs.
benchmark::Counter perDay(std::size_t days) {
    return benchmark::Counter(static_cast<double>(days),
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The day list of 10,000 days rebuilt, as on every clock tick: countdowns, order, featured day.
// Target: under 10 ms.
void BM_ListSnapshotOfTenThousandDays(benchmark::State& state) {
    const std::vector<EventReference> days = sharedMixedDays(10000);
    for (auto _ : state) {
        const kelvo::EventListSnapshot snapshot(days, kelvo::SortMode::daysAsc, now, shanghai(), days[17]->id());
        benchmark::DoNotOptimize(snapshot.featured());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(days.size()));
    state.counters["per_day"] = perDay(days.size());
}
BENCHMARK(BM_ListSnapshotOfTenThousandDays)->Unit(benchmark::kMillisecond);

// The same for 1,000, 10,000 and 100,000 days. Target: the time per day stays the same, whatever
// the occurrence cache (4,000 entries) still holds.
void BM_ListSnapshotGrowth(benchmark::State& state) {
    const std::vector<EventReference> days = sharedMixedDays(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const kelvo::EventListSnapshot snapshot(days, kelvo::SortMode::daysAsc, now, shanghai(), days[17]->id());
        benchmark::DoNotOptimize(snapshot.featured());
    }
    state.counters["per_day"] = perDay(days.size());
}
BENCHMARK(BM_ListSnapshotGrowth)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Typing into the search field: one tab of the list, filtered by a word.
void BM_ListSnapshotSearchOfTenThousandDays(benchmark::State& state) {
    const std::vector<EventReference> days = sharedMixedDays(10000);
    const kelvo::EventListSnapshot snapshot(days, kelvo::SortMode::daysAsc, now, shanghai(), std::nullopt);
    for (auto _ : state) benchmark::DoNotOptimize(snapshot.filtered(false, "日子 12"));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(days.size()));
}
BENCHMARK(BM_ListSnapshotSearchOfTenThousandDays)->Unit(benchmark::kMillisecond);

// One month of the calendar view over 10,000 days.
void BM_CalendarSnapshotOfOneMonthOfTenThousandDays(benchmark::State& state) {
    const std::vector<EventReference> days = sharedMixedDays(10000);
    const kelvo::CalendarMonth june = *kelvo::CalendarMonth::make(2024, 6);
    for (auto _ : state) {
        const kelvo::EventCalendarSnapshot snapshot(days, june, "", now, shanghai(), days[17]->id());
        benchmark::DoNotOptimize(snapshot.occurrences().size());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(days.size()));
}
BENCHMARK(BM_CalendarSnapshotOfOneMonthOfTenThousandDays)->Unit(benchmark::kMillisecond);

}  // namespace
