#include <benchmark/benchmark.h>

#include <vector>

#include "KelvoCore/Engine/ReminderPlanner.hpp"
#include "MixedDays.hpp"

namespace {

using kelvo::Date;
using kelvo::ReminderPlan;
using kelvo::ReminderPlanner;

const Date now = Date::fromSecondsSince1970(1717243200);  // 2024-06-01 20:00 in Shanghai
constexpr int dayCount = 10000;

// Seconds per day planned, shown as the average time one day costs.
benchmark::Counter perDay(benchmark::State& state) {
    return benchmark::Counter(static_cast<double>(state.iterations()) * dayCount,
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// What the notification service does after a change: up to 24 plans for each of 10,000 days
// with reminders, of which it may keep 60 pending. Target: under 50 ms (5 µs a day).
void BM_ReminderPlansAndBudgetOfTenThousandDays(benchmark::State& state) {
    const std::vector<kelvo::EventReference> days = kelvo::benchmarks::sharedMixedDays(dayCount);
    const kelvo::TimeZone zone = *kelvo::TimeZone::named("Asia/Shanghai");
    // Term instants are searched once per process and the lunar table is built once: outside the timing.
    benchmark::DoNotOptimize(ReminderPlanner::budgetedPlans(days, now, zone, 24, 60));
    std::size_t kept = 0;
    for (auto _ : state) {
        const std::vector<ReminderPlan> plans = ReminderPlanner::budgetedPlans(days, now, zone, 24, 60);
        benchmark::DoNotOptimize(plans.data());
        kept = plans.size();
    }
    state.counters["kept"] = static_cast<double>(kept);
    state.counters["perDay"] = perDay(state);
    state.SetItemsProcessed(state.iterations() * dayCount);
}
BENCHMARK(BM_ReminderPlansAndBudgetOfTenThousandDays)->Unit(benchmark::kMillisecond);

// Every day's full list of up to 24 plans, as a caller that keeps them all would ask.
void BM_ReminderPlansOfTenThousandDays(benchmark::State& state) {
    const std::vector<kelvo::Event> days = kelvo::benchmarks::mixedDays(dayCount);
    const kelvo::TimeZone zone = *kelvo::TimeZone::named("Asia/Shanghai");
    for (const kelvo::Event& day : days) benchmark::DoNotOptimize(ReminderPlanner::plans(day, now, zone, 24));
    std::size_t planned = 0;
    for (auto _ : state) {
        planned = 0;
        for (const kelvo::Event& day : days) {
            const std::vector<ReminderPlan> plans = ReminderPlanner::plans(day, now, zone, 24);
            benchmark::DoNotOptimize(plans.data());
            planned += plans.size();
        }
    }
    state.counters["plans"] = static_cast<double>(planned);
    state.counters["perDay"] = perDay(state);
    state.SetItemsProcessed(state.iterations() * dayCount);
}
BENCHMARK(BM_ReminderPlansOfTenThousandDays)->Unit(benchmark::kMillisecond);

// The budget alone over 10,000 lists of 24 plans.
void BM_ReminderBudgetOfTenThousandLists(benchmark::State& state) {
    std::vector<std::vector<ReminderPlan>> plans(dayCount);
    for (std::size_t list = 0; list < plans.size(); ++list) {
        for (int index = 0; index < 24; ++index) {
            const Date fire = now.addingTimeInterval(static_cast<double>((list * 7919 + index * 86400) % 31536000));
            plans[list].push_back(ReminderPlan{kelvo::UUID::random(), fire, fire, "日子", "还有 3 天"});
        }
    }
    for (auto _ : state) benchmark::DoNotOptimize(ReminderPlanner::budgeted(plans, 60));
    state.SetItemsProcessed(state.iterations() * 240000);
}
BENCHMARK(BM_ReminderBudgetOfTenThousandLists)->Unit(benchmark::kMillisecond);

}  // namespace
