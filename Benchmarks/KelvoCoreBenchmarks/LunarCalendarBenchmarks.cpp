/*
 * Compares the lunar conversion of DateEngine with ICU's Chinese calendar, and times the way back
 * from a lunar date to a Gregorian one. The first benchmarks convert one fixed day; the last takes
 * 2,000 scattered instants and measures both converters in the same process. Zones and calendars
 * are made before the loops, so their setup is not counted.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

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

namespace {

// Instants spread over the table's years, the same for every run.
std::vector<kelvo::Date> tableInstants() {
    std::vector<kelvo::Date> instants;
    // The fixed seed makes the engine's sequence repeatable. The standard leaves the
    // distribution's algorithm open, so another standard library may give other instants.
    std::mt19937_64 random(1901);
    std::uniform_real_distribution<double> seconds(-2177452800.0, 4133980800.0);  // 1901 to 2101
    for (int index = 0; index < 2000; ++index) instants.push_back(kelvo::Date::fromSecondsSince1970(seconds(random)));
    return instants;
}

// Averages over every instant and round, so results from different round counts can be compared.
// The converter is a template parameter, which avoids the cost of a type-erased call inside the
// measured loop.
template <typename Convert>
double nanosecondsPerDay(const std::vector<kelvo::Date>& instants, int rounds, Convert convert) {
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
        for (const kelvo::Date instant : instants) benchmark::DoNotOptimize(convert(instant));
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / (static_cast<double>(instants.size()) * rounds);
}

// Target: at least 300 times faster than ICU's Chinese calendar on the same days, measured in
// the same run ("icu_ratio"); the time per day is ours.
void BM_LunarComponentsAgainstICUOnRandomDays(benchmark::State& state) {
    const kelvo::TimeZone zone = shanghai();
    const kelvo::Calendar chinese = DateEngine::chineseCalendar(zone);
    const std::vector<kelvo::Date> instants = tableInstants();
    const auto ours = [&](kelvo::Date instant) { return DateEngine::lunarComponents(instant, zone); };
    for (auto _ : state) {
        for (const kelvo::Date instant : instants) benchmark::DoNotOptimize(ours(instant));
    }
    // These two passes run after the benchmark loop and so do not enter its reported time. ICU
    // gets one round, 2,000 conversions, while ours gets 50 rounds, 100,000 conversions, to give
    // the shorter work a longer span to measure.
    const double icuTime = nanosecondsPerDay(instants, 1, [&](kelvo::Date instant) { return chinese.components(instant); });
    const double ourTime = nanosecondsPerDay(instants, 50, ours);
    // The invariant rate multiplies by the iterations and divides by the time; inverting it gives
    // seconds per instant.
    state.counters["per_day"] = benchmark::Counter(static_cast<double>(instants.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    // Above 1 means ours is faster: 3,000 ns against 10 ns gives 300.
    state.counters["icu_ratio"] = icuTime / ourTime;
}
BENCHMARK(BM_LunarComponentsAgainstICUOnRandomDays)->Unit(benchmark::kMicrosecond);

}  // namespace
