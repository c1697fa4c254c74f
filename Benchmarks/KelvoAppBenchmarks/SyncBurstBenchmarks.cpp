#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "KelvoPlatform/BundleInfo.hpp"
#include "KelvoPlatform/FolderCloud/FolderCloudConfiguration.hpp"
#include "KelvoPlatform/FolderCloud/SignedInState.hpp"
#include "RemoteComputer.hpp"
#include "RunningKelvo.hpp"

namespace kelvo {
namespace {

using benchmarks::PreparedHome;
using benchmarks::RunningProgram;
using SteadyClock = std::chrono::steady_clock;

constexpr int burstDays = 100;
constexpr const char* account = "alice";

CloudDatabase applicationDatabase() {
    const BundleInfo& info = BundleInfo::main();
    return {info.string("KelvoICloudContainer").value_or(""), info.string("KelvoICloudEnvironment").value_or("")};
}

// The bytes of every file below `folder`, to see a computer's log grow.
std::uintmax_t bytesBelow(const std::filesystem::path& folder) {
    std::uintmax_t total = 0;
    std::error_code error;
    for (auto item = std::filesystem::recursive_directory_iterator(folder, error);
         !error && item != std::filesystem::recursive_directory_iterator(); item.increment(error)) {
        std::error_code sizeError;
        if (item->is_regular_file(sizeError)) total += item->file_size(sizeError);
    }
    return total;
}

// The trace's finished lines after the first `skipped`.
QList<QByteArray> traceAfter(const RunningProgram& program, qsizetype skipped) {
    QList<QByteArray> lines = program.traceLines();
    if (!lines.isEmpty()) lines.removeLast();  // after the last newline: empty or still being written
    return lines.mid(std::min(skipped, lines.size()));
}

bool hasMilestone(const QList<QByteArray>& lines, const QByteArray& milestone) {
    return std::any_of(lines.begin(), lines.end(), [&](const QByteArray& line) { return line.endsWith(" " + milestone); });
}

// Polls `done` until it holds; false when the program ended or `limit` passed first.
bool waitUntil(const RunningProgram& program, SteadyClock::duration limit, const std::function<bool()>& done) {
    const SteadyClock::time_point until = SteadyClock::now() + limit;
    while (!done()) {
        if (program.ended() || SteadyClock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Waits until `signature` has not changed for `quiet`; false when `limit` passed first.
bool waitForQuiet(const RunningProgram& program, SteadyClock::duration quiet, SteadyClock::duration limit,
                  const std::function<std::uintmax_t()>& signature) {
    std::uintmax_t last = signature();
    SteadyClock::time_point changed = SteadyClock::now();
    return waitUntil(program, limit, [&] {
        const std::uintmax_t now = signature();
        if (now != last) {
            last = now;
            changed = SteadyClock::now();
        }
        return SteadyClock::now() - changed >= quiet;
    });
}

// The longest "stall <ms>" among `lines`; 0 when the window's thread was never late by a frame.
long longestStall(const QList<QByteArray>& lines) {
    long longest = 0;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 3 && fields[1] == "stall") longest = std::max(longest, fields[2].toLong());
    }
    return longest;
}

// Kelvo signed in to an account on a shared root with the store of 10,000 days × 3 revisions, and
// the account's other computer.
struct SignedInComputers {
    benchmarks::BenchmarkFolder cloud;
    std::filesystem::path root = cloud.path() / "root";
    PreparedHome home{benchmarks::dayCount, benchmarks::copyAccountStoreWithThreeRevisions,
                      {"KELVO_CLOUD_ROOT=" + root.string()}};
    benchmarks::RemoteComputer remote{cloud.path() / "remote", root, applicationDatabase(), account};

    SignedInComputers() {
        SignedInState signedIn;
        signedIn.account = account;
        signedIn.status = CloudAccountStatus::available;
        if (signedIn.write(FolderCloudConfiguration{root, home.configHome() / "kelvo-cloud"}))
            throw std::runtime_error("Kelvo could not be signed in");
    }
    std::filesystem::path devices() const {
        return FolderCloudConfiguration{root, {}}.databaseFolder(account, applicationDatabase()) / "devices";
    }
};

// Each iteration the other computer adds 100 days (10 with images) and exports them at once; the
// time is until Kelvo lists them. The longest stall of Kelvo's window thread is taken from the
// burst until Kelvo is quiet again, so the work its list change sets off counts too.
void BM_SyncBurstOf100RemoteChangesLongestStall(benchmark::State& state) {
    SignedInComputers computers;
    const RunningProgram program(computers.home, {"--trace-stalls"});
    if (!program.started()) return state.SkipWithError("the program did not start");
    // The start moves the store into the account's copy and exports all of it: the bursts begin
    // once that export is in the root and Kelvo has been quiet for a while.
    const bool settled =
        waitUntil(program, std::chrono::minutes(2),
                  [&] {
                      const QList<QByteArray> lines = traceAfter(program, 0);
                      return hasMilestone(lines, "services-started") &&
                             hasMilestone(lines, "listed " + QByteArray::number(benchmarks::dayCount)) &&
                             bytesBelow(computers.devices()) > 0;
                  }) &&
        waitForQuiet(program, std::chrono::seconds(2), std::chrono::minutes(2),
                     [&] { return program.traceLines().size() + bytesBelow(computers.devices()); });
    if (!settled) return state.SkipWithError("Kelvo did not settle after its start with the account");

    long longest = 0;
    long longestWarm = 0;
    double takeInSeconds = 0;
    int listed = benchmarks::dayCount;
    for (auto _ : state) {
        const qsizetype before = traceAfter(program, 0).size();
        const auto exported = computers.remote.addDaysAndExport(burstDays, std::chrono::seconds(30));
        if (exported.failure) {
            state.SkipWithError(exported.failure->c_str());
            break;
        }
        listed += burstDays;
        const QByteArray allIn = "listed " + QByteArray::number(listed);
        if (!waitUntil(program, std::chrono::minutes(1), [&] { return hasMilestone(traceAfter(program, before), allIn); })) {
            state.SkipWithError("Kelvo did not list the other computer's days within a minute");
            break;
        }
        const double seconds = std::chrono::duration<double>(SteadyClock::now() - exported.endedAt).count();
        if (!waitForQuiet(program, std::chrono::milliseconds(1500), std::chrono::seconds(30),
                          [&] { return static_cast<std::uintmax_t>(program.traceLines().size()); })) {
            state.SkipWithError("Kelvo did not become quiet after the burst");
            break;
        }
        const long stall = longestStall(traceAfter(program, before));
        longest = std::max(longest, stall);
        if (listed > benchmarks::dayCount + burstDays) longestWarm = std::max(longestWarm, stall);
        takeInSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["longest_stall_ms"] = static_cast<double>(longest);
    // The first burst after the start also meets whatever the start left for its first use.
    state.counters["longest_stall_warm_ms"] = static_cast<double>(longestWarm);
    state.counters["take_in_ms"] = benchmark::Counter(takeInSeconds * 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SyncBurstOf100RemoteChangesLongestStall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kelvo
