/*
 * Times one countdown between two fixed instants, with the zone looked up and the label set before
 * the loop so that only the computation is measured.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "KelvoCore/Dates/CountdownEngine.hpp"

namespace {

using kelvo::CountdownEngine;
using kelvo::Date;
using kelvo::DisplayUnit;

void BM_CountdownCompute(benchmark::State& state) {
    const DisplayUnit unit = static_cast<DisplayUnit::Case>(state.range(0));
    state.SetLabel(std::string(unit.rawValue()));
    const kelvo::TimeZone zone = *kelvo::TimeZone::named("Asia/Shanghai");
    // 2024-06-01 20:00 to 2026-03-15 00:00 in Shanghai: years, months and days all non-zero.
    const Date from = Date::fromSecondsSince1970(1717243200);
    const Date to = Date::fromSecondsSince1970(1773504000);
    for (auto _ : state) benchmark::DoNotOptimize(CountdownEngine::compute(from, to, unit, zone));
}
// DenseRange includes both ends, so the runs get 0, 1, 2 and 3, each cast straight to a
// DisplayUnit case.
BENCHMARK(BM_CountdownCompute)->DenseRange(0, 3);

}  // namespace
