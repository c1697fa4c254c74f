#include <benchmark/benchmark.h>

#include <vector>

#include "KelvoCore/Model/Event.hpp"
#include "MixedDays.hpp"

namespace {

using kelvo::Date;
using kelvo::Event;
using kelvo::benchmarks::mixedDays;

// What a list of 10,000 days asks for on each redraw: every day's next date and countdown.
void BM_NextDateAndCountdownOfTenThousandDays(benchmark::State& state) {
    const std::vector<Event> days = mixedDays(10000);
    const kelvo::TimeZone zone = *kelvo::TimeZone::named("Asia/Shanghai");
    const Date now = Date::fromSecondsSince1970(1717243200);  // 2024-06-01 20:00 in Shanghai
    for (auto _ : state) {
        for (const Event& day : days) benchmark::DoNotOptimize(day.countdown(now, zone));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(days.size()));
}
BENCHMARK(BM_NextDateAndCountdownOfTenThousandDays)->Unit(benchmark::kMillisecond);

}  // namespace
