#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "KelvoCore/Dates/Recurrence.hpp"

namespace {

// A mix of the stored forms, including ones that read as no repetition.
constexpr std::array<std::string_view, 10> storedRecurrences{
    "none",
    "weekly",
    "monthly:monthEnd",
    "yearly",
    "yearly:februaryEnd",
    "lunarYearly",
    "yearlyWeekday:5:-1:2",
    "solarTerm:qingming",
    "solarTerm:dongzhi",
    "monthly:MonthEnd",
};

void BM_RecurrenceDecode(benchmark::State& state) {
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kelvo::Recurrence::decode(storedRecurrences[next]));
        next = (next + 1) % storedRecurrences.size();
    }
}
BENCHMARK(BM_RecurrenceDecode);

}  // namespace
