/*
 * Times two costs of the reminders: a whole reschedule over 10,000 days, and the writing of
 * planned requests to a file. The first drives a NotificationService over an in-memory center,
 * with a scheduler whose clock is moved by hand. The second plans before the clock starts and then
 * times only NotificationService::apply. Both plan from the same fixed moment, so the result does
 * not depend on the day of the run.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include <QCoreApplication>
#include <QDBusConnection>

#include "../KelvoCoreBenchmarks/MixedDays.hpp"
#include "Kelvo/Services/Reminders/NotificationService.hpp"
#include "KelvoCore/Engine/ReminderPlanner.hpp"
#include "KelvoPlatform/ManualScheduler.hpp"
#include "KelvoPlatform/Notifications/FakeNotificationCenter.hpp"
#include "KelvoPlatform/Notifications/FreedesktopNotificationCenter.hpp"

namespace {

using namespace kelvo;

const Date now = Date::fromSecondsSince1970(1717243200);  // 2024-06-01 20:00 in Shanghai

std::vector<EventReference> halfWithRemindersOn(int count) {
    std::vector<EventReference> days;
    int index = 0;
    for (Event& day : benchmarks::mixedDays(count)) {
        // The old value of index is tested, so the first day gets a reminder and 10,000 days give
        // 5,000. This has to come before the move, since the shared event is const.
        day.setReminderEnabled(index++ % 2 == 0);
        days.push_back(std::make_shared<const Event>(std::move(day)));
    }
    return days;
}

// One whole run after a data change (read, plan, budget, compare, apply) over 10,000 days, half of
// them with reminders on, on the in-memory centre. It runs on the main thread: target under 50 ms.
void BM_RescheduleOfTenThousandDays(benchmark::State& state) {
    const std::vector<EventReference> days = halfWithRemindersOn(10000);
    const TimeZone zone = *TimeZone::named("Asia/Shanghai");
    FakeNotificationCenter center;
    ManualScheduler scheduler;
    NotificationService service(center, scheduler,
                                {.isPreview = [] { return false; },
                                 .writesBlocked = [] { return false; },
                                 .requiresRestart = [] { return false; },
                                 .identityBlocksWrites = [] { return false; },
                                 .storeFailedToStart = [] { return false; },
                                 .activeEvents = [&] { return days; },
                                 .now = [] { return now; },
                                 .timeZone = [&] { return zone; },
                                 .selectDay = [](const UUID&) {}});
    for (auto _ : state) {
        service.reschedule();
        // Moves the manual clock past the settle delay, so work put off by that long runs here,
        // inside the timing and without a real wait. The center is not emptied between iterations.
        scheduler.advance(NotificationService::settleDelay);
    }
    state.counters["pending"] = static_cast<double>(service.pendingCount());
}
BENCHMARK(BM_RescheduleOfTenThousandDays)->Unit(benchmark::kMillisecond);

// Sixty new requests added to the private file in one change, written and flushed to the disk.
// It runs on the main thread: one write, whatever the number of requests.
void BM_ApplyOfSixtyRequestsToTheFile(benchmark::State& state) {
    // Qt keeps using argc and argv for as long as the application lives, so they are static like
    // it.
    static int argc = 1;
    static char name[] = "benchmark";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    const std::vector<EventReference> days = benchmarks::sharedMixedDays(60);
    const TimeZone zone = *TimeZone::named("Asia/Shanghai");
    const std::vector<ReminderPlan> plans = ReminderPlanner::budgetedPlans(days, now, zone, 24, 60);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kelvo-notification-benchmark";
    std::filesystem::remove_all(folder);
    // Naming a QDBusConnection does not open one, and nothing here connects under this name, so
    // the center works on its file without a bus.
    FreedesktopNotificationCenter center(folder / "notifications.json",
                                         FreedesktopNotifier(QDBusConnection(QStringLiteral("none")), "com.kelvo.preview"),
                                         [] { return false; }, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        // Cleared off the clock, so that each iteration adds all the plans again instead of
        // finding them already pending.
        center.removeAllPendingRequests();
        state.ResumeTiming();
        NotificationService::apply(center, plans, NotificationService::prefix, zone);
    }
    state.counters["requests"] = static_cast<double>(plans.size());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ApplyOfSixtyRequestsToTheFile)->Unit(benchmark::kMillisecond);

}  // namespace
