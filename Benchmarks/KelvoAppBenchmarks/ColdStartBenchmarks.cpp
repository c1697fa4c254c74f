#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "RunningKelvo.hpp"

namespace kelvo {
namespace {

using benchmarks::PreparedHome;
using benchmarks::RunningProgram;

// Rows of `count` days without histories, as a store written by an older Kelvo holds them.
void writeDays(const std::filesystem::path& file, int count) {
    ModelContainer container(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
    ModelContext& context = container.mainContext();
    for (int index = 0; index < count; ++index) {
        Event event(Date(700'000'000.0 + index));
        event.setName("日子 " + std::to_string(index));
        event.setTargetDate(Date(800'000'000.0 + 86400.0 * index));
        event.setDateTimeZoneID("Asia/Shanghai");
        auto row = ModelObject::make(EventEntity::description());
        EventRowMapping::write(event, *row, ImageBytes::included);
        context.insert(row);
    }
    context.save();
}

// A store of `count` days is slow to write; it is kept in the temporary folder between runs.
std::function<void(const std::filesystem::path&)> cachedDays(int count) {
    return [count](const std::filesystem::path& file) {
        const std::filesystem::path cache =
            std::filesystem::temp_directory_path() / ("kelvo-start-bench-" + std::to_string(count) + "-days-v1.store");
        if (!std::filesystem::exists(cache)) {
            const std::filesystem::path partial = cache.string() + "." + std::to_string(::getpid());
            writeDays(partial, count);
            std::filesystem::rename(partial, cache);
        }
        std::filesystem::copy_file(cache, file);
    };
}

const PreparedHome& daysWithoutHistories() {
    static const PreparedHome home(10'000, [](const std::filesystem::path& file) { writeDays(file, 10'000); });
    return home;
}
const PreparedHome& daysWithThreeRevisions() {
    static const PreparedHome home(benchmarks::dayCount, benchmarks::copyAccountStoreWithThreeRevisions);
    return home;
}
const PreparedHome& hundredThousandDays() {
    static const PreparedHome home(100'000, cachedDays(100'000));
    return home;
}

// Each iteration starts the program and times it to `mark`; the figures the program wrote itself
// are counters.
void coldStart(benchmark::State& state, const PreparedHome& home, std::string_view mark) {
    long peak = 0;
    long frame = 0;
    long input = 0;
    for (auto _ : state) {
        const RunningProgram program(home);
        if (!program.started()) {
            state.SkipWithError("the program did not start");
            break;
        }
        const std::optional<double> seconds = program.secondsTo(mark);
        if (!seconds) {
            state.SkipWithError(("the program never wrote " + std::string(mark)).c_str());
            break;
        }
        if (!program.listedEveryDay()) {
            state.SkipWithError("the program did not list the prepared days");
            break;
        }
        state.SetIterationTime(*seconds);
        peak = std::max(peak, program.memoryKilobytes("VmHWM"));
        frame = program.inProcess("first-frame").value_or(0);
        input = program.inProcess("first-input").value_or(0);
    }
    state.counters["peak_rss_kB"] = static_cast<double>(peak);
    state.counters["first_frame_ms_in_process"] = static_cast<double>(frame);
    // A run that stops at the first frame has not reached the first input.
    if (input > 0) state.counters["first_input_ms_in_process"] = static_cast<double>(input);
}

void BM_ColdStartOf10000DaysToTheFirstFrame(benchmark::State& state) {
    coldStart(state, daysWithoutHistories(), "first-frame");
}
BENCHMARK(BM_ColdStartOf10000DaysToTheFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ColdStartOf10000DaysWith3RevisionsToTheDrawnList(benchmark::State& state) {
    coldStart(state, daysWithThreeRevisions(), "first-frame");
}
BENCHMARK(BM_ColdStartOf10000DaysWith3RevisionsToTheDrawnList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ColdStartOf10000DaysWith3RevisionsToAnsweringInput(benchmark::State& state) {
    coldStart(state, daysWithThreeRevisions(), "first-input");
}
BENCHMARK(BM_ColdStartOf10000DaysWith3RevisionsToAnsweringInput)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// One start only, also in the long run: a start takes seconds, and the store is cached.
void BM_ColdStartOf100000DaysToAnsweringInput(benchmark::State& state) {
    coldStart(state, hundredThousandDays(), "first-input");
}
BENCHMARK(BM_ColdStartOf100000DaysToAnsweringInput)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The resident memory of the running program, idle some seconds after its start has finished; the
// iteration's time is the start to that end.
void BM_IdleResidentMemoryOf10000DaysWith3Revisions(benchmark::State& state) {
    constexpr auto idle = std::chrono::seconds(4);
    long resident = 0;
    for (auto _ : state) {
        const RunningProgram program(daysWithThreeRevisions());
        const std::optional<double> started = program.started() ? program.secondsTo("services-started") : std::nullopt;
        if (!started) {
            state.SkipWithError("the program never finished its start");
            break;
        }
        std::this_thread::sleep_for(idle);
        resident = program.memoryKilobytes("VmRSS");
        state.SetIterationTime(*started);
    }
    state.counters["idle_rss_MB"] = static_cast<double>(resident) / 1024.0;
}
BENCHMARK(BM_IdleResidentMemoryOf10000DaysWith3Revisions)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace kelvo
