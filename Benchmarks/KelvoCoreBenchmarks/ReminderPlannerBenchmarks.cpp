#include <benchmark/benchmark.h>

#include <vector>

#include "KelvoCore/Engine/ReminderPlanner.hpp"
#include "MixedDays.hpp"

namespace {

using kelvo::Date;
using kelvo::ReminderPlan;
using kelvo::ReminderPlanner;

const Date now = Date::fromSecondsSince1970(1717243200);  // 2024-06-01 20:00 in Shanghai

// What the notification service does after a change: up to 24 plans for each of 10,000 days
// with reminders, then the 60 it may keep pending.
void BM_ReminderPlansAndBudgetOfTenThousandDays(benchmark::State& state) {
    const std::vector<kelvo::Event> days = kelvo::benchmarks::mixedDays(10000);
    const kelvo::TimeZone zone = *kelvo::TimeZone::named("Asia/Shanghai");
    std::size_t planned = 0;
    for (auto _ : state) {
        std::vector<std::vector<ReminderPlan>> plans;
        plans.reserve(days.size());
        for (const kelvo::Event& day : days) plans.push_back(ReminderPlanner::plans(day, now, zone, 24));
        const std::vector<ReminderPlan> kept = ReminderPlanner::budgeted(plans, 60);
        benchmark::DoNotOptimize(kept.data());
        planned = 0;
        for (const auto& list : plans) planned += list.size();
    }
    state.counters["plans"] = static_cast<double>(planned);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(days.size()));
}
BENCHMARK(BM_ReminderPlansAndBudgetOfTenThousandDays)->Unit(benchmark::kMillisecond);

// The budget alone over 10,000 lists of 24 plans.
void BM_ReminderBudgetOfTenThousandLists(benchmark::State& state) {
    std::vector<std::vector<ReminderPlan>> plans(10000);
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
