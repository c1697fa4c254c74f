#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <QFile>

#include "AccountStoreFixture.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoPlatform/AppPaths.hpp"
#include "KelvoPlatform/BundleInfo.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"

namespace kelvo {
namespace {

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

// The services benchmarks' account store: 10,000 days with three revisions each, every tenth with
// a 100 KB image kept as an attachment.
void copyAccountStoreWithThreeRevisions(const std::filesystem::path& file) {
    const benchmarks::AccountStore store(3, true);
    std::filesystem::copy_file(store.file, file);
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

// A home of its own whose default store `fillStore` writes, made once for every iteration.
class PreparedHome {
public:
    PreparedHome(int dayCount, const std::function<void(const std::filesystem::path&)>& fillStore) : dayCount_(dayCount) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-start-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        std::filesystem::create_directories(path_ / "runtime");
        std::filesystem::permissions(path_ / "runtime", std::filesystem::perms::owner_all);
        const std::string identity = BundleInfo::main().bundleIdentifier().value_or("com.kelvo.preview");
        const AppPaths paths(identity, path_ / "config", path_ / "data");
        std::filesystem::create_directories(paths.defaultStoreDirectory());
        fillStore(paths.defaultStoreFile());
        for (const std::string& variable : environment()) variables_.push_back(variable);
        for (const std::string& variable : variables_) envp_.push_back(const_cast<char*>(variable.c_str()));
        envp_.push_back(nullptr);
    }
    ~PreparedHome() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    int dayCount() const { return dayCount_; }
    char* const* envp() const { return envp_.data(); }
    QString trace() const { return QString::fromStdString((path_ / "trace.log").string()); }

private:
    // The environment of the program: this one's, with the home's folders and no test run.
    std::vector<std::string> environment() const {
        std::vector<std::string> variables;
        for (char** variable = environ; *variable; ++variable) {
            const std::string_view entry(*variable);
            constexpr std::array<std::string_view, 7> replaced{"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=",
                                                               "XDG_RUNTIME_DIR=", "KELVO_TRACE=", "QT_QPA_PLATFORM=",
                                                               "KELVO_TEST_RUN="};
            if (std::none_of(replaced.begin(), replaced.end(), [&](std::string_view name) { return entry.starts_with(name); }))
                variables.emplace_back(entry);
        }
        variables.push_back("HOME=" + path_.string());
        variables.push_back("XDG_CONFIG_HOME=" + (path_ / "config").string());
        variables.push_back("XDG_DATA_HOME=" + (path_ / "data").string());
        variables.push_back("XDG_RUNTIME_DIR=" + (path_ / "runtime").string());
        variables.push_back("KELVO_TRACE=" + trace().toStdString());
        variables.push_back("QT_QPA_PLATFORM=offscreen");
        return variables;
    }

    int dayCount_;
    std::filesystem::path path_;
    std::vector<std::string> variables_;
    std::vector<char*> envp_;
};

// The program started on a prepared home; ended with SIGTERM, as a session ends it.
class RunningProgram {
public:
    explicit RunningProgram(const PreparedHome& home) : home_(home) {
        QFile::remove(home.trace());
        char program[] = KELVO_PROGRAM;
        char* argv[] = {program, nullptr};
        started_ = std::chrono::steady_clock::now();
        if (::posix_spawn(&pid_, program, nullptr, nullptr, argv, home.envp()) != 0) pid_ = 0;
    }
    ~RunningProgram() {
        if (pid_ == 0) return;
        int status = 0;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, &status, 0);
    }
    bool started() const { return pid_ != 0; }

    // The wall time from the start to the trace line ending in `mark`; none when the program ended
    // or a minute passed first.
    std::optional<double> secondsTo(std::string_view mark) const {
        int status = 0;
        while (!inProcess(mark)) {
            if (::waitpid(pid_, &status, WNOHANG) != 0 || elapsed() > 60.0) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return elapsed();
    }
    // The milliseconds since start the program wrote with `mark`.
    std::optional<long> inProcess(std::string_view mark) const {
        const QByteArray ending = " " + QByteArray(mark.data(), static_cast<qsizetype>(mark.size()));
        for (const QByteArray& line : traceLines()) {
            if (line.endsWith(ending)) return line.left(line.indexOf(' ')).toLong();
        }
        return std::nullopt;
    }
    // Whether the program listed every prepared day, so the run measured the full store.
    bool listedEveryDay() const {
        const QByteArray listed = " listed " + QByteArray::number(home_.dayCount());
        const QList<QByteArray> lines = traceLines();
        return std::any_of(lines.begin(), lines.end(), [&](const QByteArray& line) { return line.endsWith(listed); });
    }
    // A "Vm…:" figure of /proc/<pid>/status, in kB.
    long memoryKilobytes(std::string_view field) const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
                return std::stol(line.substr(field.size() + 1));
        }
        return 0;
    }

private:
    double elapsed() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count(); }
    QList<QByteArray> traceLines() const {
        QFile file(home_.trace());
        return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>{};
    }

    const PreparedHome& home_;
    pid_t pid_ = 0;
    std::chrono::steady_clock::time_point started_;
};

const PreparedHome& daysWithoutHistories() {
    static const PreparedHome home(10'000, [](const std::filesystem::path& file) { writeDays(file, 10'000); });
    return home;
}
const PreparedHome& daysWithThreeRevisions() {
    static const PreparedHome home(benchmarks::dayCount, copyAccountStoreWithThreeRevisions);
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
