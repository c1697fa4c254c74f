#include <benchmark/benchmark.h>

#include <vector>

#include "KelvoCore/Sync/DuplicateDetector.hpp"
#include "MixedDays.hpp"

namespace {

// The conflict center's detection after every change of the days: 10,000 days of every kind, every
// fiftieth entered a second time under another id.
void BM_DuplicateGroupsOf10000Days(benchmark::State& state) {
    std::vector<kelvo::Event> days = kelvo::benchmarks::mixedDays(10'000);
    for (std::size_t index = 0; index < 10'000; index += 50) {
        kelvo::Event again = days[index];
        again.setId(kelvo::UUID::random());
        days.push_back(again);
    }
    const kelvo::TimeZone zone = *kelvo::TimeZone::named("Asia/Shanghai");
    std::size_t groups = 0;
    for (auto _ : state) {
        const auto found = kelvo::DuplicateDetector::groups(days, zone);
        groups = found.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["groups"] = static_cast<double>(groups);
}
BENCHMARK(BM_DuplicateGroupsOf10000Days)->Unit(benchmark::kMillisecond);

}  // namespace
