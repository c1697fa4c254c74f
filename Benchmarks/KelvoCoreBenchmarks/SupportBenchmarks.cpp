/*
 * Times finding the start of a day in Shanghai, moving one hour on each time so that successive
 * calls get different instants.
 */
#include <benchmark/benchmark.h>

#include "KelvoCore/Support/Calendar.hpp"

namespace {

void BM_GregorianStartOfDay(benchmark::State& state) {
    const kelvo::Calendar calendar(kelvo::CalendarIdentifier::gregorian, *kelvo::TimeZone::named("Asia/Shanghai"));
    double seconds = 7e8;
    for (auto _ : state) {
        benchmark::DoNotOptimize(calendar.startOfDay(kelvo::Date(seconds)));
        seconds += 3600;
    }
}
BENCHMARK(BM_GregorianStartOfDay);

}  // namespace
