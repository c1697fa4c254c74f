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
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <QFile>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoPlatform/AppPaths.hpp"
#include "KelvoPlatform/BundleInfo.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"

namespace kelvo {
namespace {

constexpr int dayCount = 10'000;

// A home of its own whose default store holds 10,000 days, made once for every iteration.
class PreparedHome {
public:
    PreparedHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-start-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        std::filesystem::create_directories(path_ / "runtime");
        std::filesystem::permissions(path_ / "runtime", std::filesystem::perms::owner_all);
        const std::string identity = BundleInfo::main().bundleIdentifier().value_or("com.kelvo.preview");
        const AppPaths paths(identity, path_ / "config", path_ / "data");
        std::filesystem::create_directories(paths.defaultStoreDirectory());
        ModelContainer container(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(paths.defaultStoreFile()));
        ModelContext& context = container.mainContext();
        for (int index = 0; index < dayCount; ++index) {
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
    ~PreparedHome() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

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
    QString trace() const { return QString::fromStdString((path_ / "trace.log").string()); }

private:
    std::filesystem::path path_;
};

// The milliseconds since start at which the program drew the list's first frame, when it has.
std::optional<long> firstFrame(const QString& trace) {
    QFile file(trace);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.endsWith(" first-frame")) return line.left(line.indexOf(' ')).toLong();
    }
    return std::nullopt;
}

// Whether the program listed every prepared day, so the run measured the full store.
bool listedEveryDay(const QString& trace) {
    QFile file(trace);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(" listed " + QByteArray::number(dayCount) + "\n");
}

// Peak resident memory of a running process, in kB.
long peakResidentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    }
    return 0;
}

void BM_ColdStartOf10000DaysToTheFirstFrame(benchmark::State& state) {
    static PreparedHome home;
    long peak = 0;
    long reported = 0;
    const std::vector<std::string> variables = home.environment();
    std::vector<char*> envp;
    for (const std::string& variable : variables) envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    char program[] = KELVO_PROGRAM;
    char* argv[] = {program, nullptr};
    for (auto _ : state) {
        QFile::remove(home.trace());
        const auto started = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (::posix_spawn(&pid, program, nullptr, nullptr, argv, envp.data()) != 0) {
            state.SkipWithError("the program did not start");
            break;
        }
        std::optional<long> frame;
        int status = 0;
        while (!(frame = firstFrame(home.trace())) && ::waitpid(pid, &status, WNOHANG) == 0 &&
               std::chrono::steady_clock::now() - started < std::chrono::seconds(60)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const auto elapsed = std::chrono::steady_clock::now() - started;
        if (frame && !listedEveryDay(home.trace())) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            state.SkipWithError("the program did not list the prepared days");
            break;
        }
        if (frame) {
            state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
            peak = std::max(peak, peakResidentKilobytes(pid));
            reported = *frame;
        }
        ::kill(pid, SIGTERM);
        ::waitpid(pid, &status, 0);
        if (!frame) {
            state.SkipWithError("the program drew no first frame");
            break;
        }
    }
    state.counters["peak_rss_kB"] = static_cast<double>(peak);
    state.counters["first_frame_ms_in_process"] = static_cast<double>(reported);
}
BENCHMARK(BM_ColdStartOf10000DaysToTheFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kelvo
