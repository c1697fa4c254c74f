#include <benchmark/benchmark.h>

#include "KelvoCore/Dates/DateEngine.hpp"

namespace {

using kelvo::DateEngine;

kelvo::TimeZone shanghai() {
    return *kelvo::TimeZone::named("Asia/Shanghai");
}

// 2024-09-17 12:00 in Shanghai: lunar 2024, month 8, day 15.
const kelvo::Date midAutumn = kelvo::Date::fromSecondsSince1970(1726545600.0);

void BM_LunarComponentsFromTable(benchmark::State& state) {
    const kelvo::TimeZone zone = shanghai();
    for (auto _ : state) benchmark::DoNotOptimize(DateEngine::lunarComponents(midAutumn, zone));
}
BENCHMARK(BM_LunarComponentsFromTable);

// The platform's Chinese calendar for the same day, with the calendar already at hand.
void BM_LunarComponentsFromICUChineseCalendar(benchmark::State& state) {
    const kelvo::Calendar chinese = DateEngine::chineseCalendar(shanghai());
    for (auto _ : state) benchmark::DoNotOptimize(chinese.components(midAutumn));
}
BENCHMARK(BM_LunarComponentsFromICUChineseCalendar);

void BM_GregorianDateFromLunar(benchmark::State& state) {
    const kelvo::TimeZone zone = shanghai();
    for (auto _ : state) benchmark::DoNotOptimize(DateEngine::gregorianDate(41, 78, 8, 15, false, zone));
}
BENCHMARK(BM_GregorianDateFromLunar);

}  // namespace
