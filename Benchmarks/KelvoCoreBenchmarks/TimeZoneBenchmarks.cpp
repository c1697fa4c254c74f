#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "KelvoCore/Support/Calendar.hpp"
#include "KelvoCore/Support/SystemZoneFolder.hpp"
#include "KelvoCore/Support/ZoneInfoFile.hpp"
#include "KelvoCore/Support/ZoneInfoRules.hpp"

#include <unicode/rbtz.h>

namespace {

// Naming a zone for the first time in a run: its file parsed and its rules made for ICU.
void BM_ZoneFromTheSystemsFile(benchmark::State& state) {
    const std::optional<std::string> bytes = kelvo::SystemZoneFolder::read("America/New_York");
    if (!bytes) {
        state.SkipWithError("no zone file for America/New_York");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(kelvo::ZoneInfoRules::icuZone("America/New_York", kelvo::ZoneInfoFile::parse(*bytes)));
    }
}
BENCHMARK(BM_ZoneFromTheSystemsFile);

// ICU copies the zone into every calendar and format it makes: a copy must not redo the rules.
void BM_CalendarCopyInAZoneOfManyTransitions(benchmark::State& state) {
    const kelvo::Calendar calendar(kelvo::CalendarIdentifier::gregorian, *kelvo::TimeZone::named("America/New_York"));
    for (auto _ : state) {
        const kelvo::Calendar copy = calendar;
        benchmark::DoNotOptimize(&copy.icuCalendar());
    }
}
BENCHMARK(BM_CalendarCopyInAZoneOfManyTransitions);

// ICU's own arithmetic in such a zone, where Kelvo's table of offsets does not answer.
void BM_CalendarDifferenceInAZoneOfManyTransitions(benchmark::State& state) {
    const kelvo::Calendar calendar(kelvo::CalendarIdentifier::gregorian, *kelvo::TimeZone::named("America/New_York"));
    double seconds = 7e8;
    for (auto _ : state) {
        benchmark::DoNotOptimize(calendar.difference({kelvo::CalendarUnit::year, kelvo::CalendarUnit::month,
                                                      kelvo::CalendarUnit::day},
                                                     kelvo::Date(seconds), kelvo::Date(seconds + 4e7)));
        seconds += 86400 * 3 + 3600;
    }
}
BENCHMARK(BM_CalendarDifferenceInAZoneOfManyTransitions);

}  // namespace
