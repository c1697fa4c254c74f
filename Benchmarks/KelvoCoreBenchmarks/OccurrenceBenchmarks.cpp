#include <benchmark/benchmark.h>

#include "KelvoCore/Dates/DateEngine.hpp"

namespace {

using kelvo::Date;
using kelvo::DateEngine;
using kelvo::LeapDayPolicy;
using kelvo::LunarComponents;
using kelvo::MonthlyPolicy;
using kelvo::Recurrence;
using kelvo::Schedule;
using kelvo::SolarTerm;
using kelvo::YearlyWeekdayRule;

// 2024-01-31 00:00 in Shanghai: a target on the 31st exercises the monthly skips.
const Date target = Date::fromSecondsSince1970(1706630400);
const kelvo::TimeZone& shanghai() {
    static const kelvo::TimeZone zone = *kelvo::TimeZone::named("Asia/Shanghai");
    return zone;
}

// Every anchor set, so that each kind finds what it reads.
Schedule scheduleOf(Recurrence recurrence) {
    return Schedule{
        .recurrence = recurrence,
        .solarTarget = target,
        .lunar = LunarComponents(0, 8, 15, false),
        .weekdayRule = YearlyWeekdayRule{5, 2, 1},
        .solarTerm = SolarTerm::qingming,
        .leapDayPolicy = LeapDayPolicy::exactDate,
        .monthlyPolicy = MonthlyPolicy::fixedDay,
    };
}

Recurrence kindOf(const benchmark::State& state) {
    return static_cast<Recurrence::Case>(state.range(0));
}

// Each iteration asks from a new day, 2024 to 2100: far more keys than the cache keeps, so
// every answer is computed.
void BM_NextOccurrenceCold(benchmark::State& state) {
    const Recurrence recurrence = kindOf(state);
    state.SetLabel(std::string(recurrence.rawValue()));
    const Schedule schedule = scheduleOf(recurrence);
    constexpr int days = 77 * 365;
    int day = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            DateEngine::nextOccurrence(schedule, target.addingTimeInterval(day * 86400.0), shanghai()));
        day = (day + 1) % days;
    }
}
BENCHMARK(BM_NextOccurrenceCold)->DenseRange(0, 6);

void BM_NextOccurrenceCached(benchmark::State& state) {
    const Recurrence recurrence = kindOf(state);
    state.SetLabel(std::string(recurrence.rawValue()));
    const Schedule schedule = scheduleOf(recurrence);
    const Date after = target.addingTimeInterval(40 * 86400.0);
    benchmark::DoNotOptimize(DateEngine::nextOccurrence(schedule, after, shanghai()));
    for (auto _ : state) benchmark::DoNotOptimize(DateEngine::nextOccurrence(schedule, after, shanghai()));
}
BENCHMARK(BM_NextOccurrenceCached)->DenseRange(0, 6);

}  // namespace
