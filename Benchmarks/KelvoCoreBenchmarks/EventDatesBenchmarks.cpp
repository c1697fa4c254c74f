#include <benchmark/benchmark.h>

#include <vector>

#include "KelvoCore/Model/Event.hpp"

namespace {

using kelvo::Date;
using kelvo::Event;
using kelvo::Recurrence;

// Days of every kind on dates spread over 1950-2049, as a large list holds them.
std::vector<Event> mixedDays(int count) {
    std::vector<Event> days;
    days.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        Event day;
        day.setTargetDate(Date::fromSecondsSince1970(-631152000.0 + (index * 3659 % 36500) * 86400.0));
        day.setDateTimeZoneID("Asia/Shanghai");
        switch (index % 8) {
            case 0: day.setRecurrence(Recurrence::none); break;
            case 1: day.setRecurrence(Recurrence::weekly); break;
            case 2: day.setRecurrence(Recurrence::monthly); break;
            case 3: day.setRecurrence(Recurrence::yearly); break;
            case 4:
                day.setCalendarKind(kelvo::CalendarKind::lunar);
                day.setLunarMonth(index / 8 % 12 + 1);
                day.setLunarDay(index / 96 % 30 + 1);
                day.setRecurrence(Recurrence::lunarYearly);
                break;
            case 5: day.setWeekdayRule(kelvo::YearlyWeekdayRule{index / 8 % 12 + 1, index / 96 % 4 + 1, 1}); break;
            case 6: day.setSolarTerm(kelvo::SolarTerm::allCases()[static_cast<std::size_t>(index / 8 % 24)]); break;
            default:
                day.setRecurrence(Recurrence::yearly);
                day.setDisplayUnit(kelvo::DisplayUnit::month);
                break;
        }
        days.push_back(day);
    }
    return days;
}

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
