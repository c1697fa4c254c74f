#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "KelvoCore/WidgetArchive/WidgetProjection.hpp"
#include "MixedDays.hpp"

namespace {

using kelvo::Date;
using kelvo::TimeZone;
using kelvo::WidgetArchive;
using kelvo::WidgetProjection;

// The largest archive a widget accepts, counted in Shanghai whatever the reader's own zone.
WidgetArchive largestArchive() {
    std::vector<kelvo::WidgetEvent> records;
    for (const kelvo::Event& day : kelvo::benchmarks::mixedDays(static_cast<int>(WidgetArchive::eventLimit))) {
        records.emplace_back(day, records.size() == 17, 0, std::nullopt);
    }
    return WidgetArchive(std::move(records), Date(0), "Asia/Shanghai", "Asia/Shanghai", kelvo::SortMode::daysAsc,
                         kelvo::ThemeTokens::fallback(), kelvo::ThemeTokens::fallback());
}

const Date now = Date::fromSecondsSince1970(1717243200);  // 2024-06-01 20:00 in Shanghai

// The time of one timeline per day of the archive.
void countPerDay(benchmark::State& state, const WidgetArchive& archive) {
    state.counters["timePerDay"] =
        benchmark::Counter(static_cast<double>(archive.events.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One timeline of the list widget: six rows at each of its nine moments. Target: under 200 ms for
// the 20,000 days (10 µs a day). The solar terms' instants are searched once per process (see
// SolarTermDatesBenchmarks) before the timing starts; the occurrence cache holds far fewer than
// 20,000 days, so every timeline still finds each day's occurrences.
void BM_WidgetListTimelineOfTheLargestArchive(benchmark::State& state) {
    const WidgetArchive archive = largestArchive();
    const TimeZone reader = TimeZone::utc();
    const std::vector<Date> moments = WidgetProjection::timelineDates(now, archive.timeZone(reader), 8);
    benchmark::DoNotOptimize(WidgetProjection::timeline(archive, moments, reader, std::nullopt, false, 6));
    for (auto _ : state) {
        benchmark::DoNotOptimize(WidgetProjection::timeline(archive, moments, reader, std::nullopt, false, 6));
    }
    countPerDay(state, archive);
}
BENCHMARK(BM_WidgetListTimelineOfTheLargestArchive)->Unit(benchmark::kMillisecond);

// One timeline of the single-day widget over the same archive.
void BM_WidgetDayTimelineOfTheLargestArchive(benchmark::State& state) {
    const WidgetArchive archive = largestArchive();
    const TimeZone reader = TimeZone::utc();
    const std::vector<Date> moments = WidgetProjection::timelineDates(now, archive.timeZone(reader), 8);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            WidgetProjection::timeline(archive, moments, reader, archive.events[1234].id, false, 6));
    }
    countPerDay(state, archive);
}
BENCHMARK(BM_WidgetDayTimelineOfTheLargestArchive)->Unit(benchmark::kMillisecond);

}  // namespace
