#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Kelvo/Services/MenuBar/MenuBarLabelModel.hpp"
#include "KelvoCore/Support/InternetDateTime.hpp"

namespace kelvo {
namespace {

// 10,000 days as the store hands them over: one-time days spread over ten years around now, every
// third repeating yearly, every seventh lunar.
std::vector<EventReference> manyDays(Date now) {
    std::vector<EventReference> days;
    days.reserve(10'000);
    for (int index = 0; index < 10'000; ++index) {
        auto day = std::make_shared<Event>(Date(0));
        day->setName("日子" + std::to_string(index));
        day->setTargetDate(now.addingTimeInterval((index % 3650 - 1825) * 86400.0));
        if (index % 3 == 0) day->setRecurrence(Recurrence::yearly);
        if (index % 7 == 0) {
            day->setCalendarKind(CalendarKind::lunar);
            day->setLunarMonth(1 + index % 12);
            day->setLunarDay(1 + index % 29);
        }
        days.push_back(std::move(day));
    }
    return days;
}

// The clock's tick: a refresh that finds the same featured day and publishes nothing. Measured at
// about 31 ms of CPU per refresh (43 ms wall) on the shared build machine under load.
void BM_MenuBarLabelRefresh(benchmark::State& state) {
    const Date now = *parseInternetDateTime("2025-01-01T12:00:00Z");
    const std::vector<EventReference> days = manyDays(now);
    MenuBarLabelModel model({
        .activeEvents = [&] { return days; },
        .now = [&] { return now; },
        .sortMode = [] { return std::optional<std::string>(); },
        .timeZone = [] { return *TimeZone::named("Asia/Shanghai"); },
        .pinnedID = [] { return std::optional<UUID>(); },
        .thumbnail = [](const std::string&, double, double) { return std::optional<QImage>(); },
    });
    model.refresh();
    for (auto _ : state) {
        model.refresh();
        benchmark::DoNotOptimize(model.state());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(days.size()));
}
BENCHMARK(BM_MenuBarLabelRefresh)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo
