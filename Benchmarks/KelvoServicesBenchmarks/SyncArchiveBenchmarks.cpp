/*
 * Measures time and peak memory for writing a sync archive from a large store and for migrating
 * that store to a new place. The store is built once, on first use, in a temporary folder that
 * both benchmarks share. Each round then forks a child that does the work into a path numbered by
 * its run, while the parent waits and reads the child's resource usage. The store must be complete
 * before the fork, so both benchmarks fetch it before they start measuring.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "Kelvo/Services/Account/SyncArchive.hpp"
#include "SavedDays.hpp"
#include "Kelvo/Services/Shell/AppRuntime.hpp"
#include "KelvoCore/Themes/CustomThemeLibrary.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

constexpr int dayCount = 10'000;
constexpr int imageEvery = 10;
constexpr std::size_t imageBytes = 100'000;

class ArchiveBenchmarkFolder {
public:
    ArchiveBenchmarkFolder() {
        // mkdtemp replaces the X's in place, so it needs a writable string, which afterwards holds
        // the real path.
        std::string pattern = (fs::temp_directory_path() / "kelvo-archive-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ArchiveBenchmarkFolder() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Answers no to each question and ignores each change, so pins add nothing to the measured work.
class NoPins : public PinStoreAccess {
public:
    bool needsLegacyAdoption() const override { return false; }
    void adoptLegacy(const std::vector<UUID>&, const std::optional<UUID>&) override {}
    void pin(const std::optional<UUID>&, bool) override {}
    bool isPinned(const UUID&) const override { return false; }
    void releaseIfPinned(const UUID&) override {}
};

// 10,000 days with one revision each; every tenth day has a 100 KB image, kept as an attachment
// too. Saved in batches, so building it leaves this process small.
struct LargeStore {
    ArchiveBenchmarkFolder folder;
    // Initialized from the folder, so it must stay declared after it.
    fs::path file = folder.path() / "default.store";

    LargeStore() {
        ModelContainer container(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
        ModelContext& context = container.mainContext();
        for (int index = 0; index < dayCount; ++index) {
            Event event(Date(700'000'000.0 + index));
            event.setName("日子 " + std::to_string(index));
            event.setTargetDate(Date(800'000'000.0 + 86400.0 * index));
            event.setDateTimeZoneID("Asia/Shanghai");
            if (index % imageEvery == 0) {
                // The fill byte repeats after 251 values: days 0 and 2510 both fill with byte 0.
                // The index appended at the end keeps their images different.
                event.setIconImageData(std::string(imageBytes, static_cast<char>(index % 251)) + std::to_string(index));
            }
            benchmarks::insertSavedDay(context, event, "mac-1", true);
            if (index % 500 == 499) context.save();
        }
        // Day 9,999 already ends a batch, so this matters when dayCount is not a multiple of 500.
        context.save();
    }
};

LargeStore& largeStore() {
    static LargeStore store;
    return store;
}

// The second field of statm counts resident pages: with 4,096-byte pages, 1,000 pages give 4,000
// KB. The result is 0 if the file can't be read.
long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Runs the work in a child process, so its peak resident memory is its own: the counters give the
// child's peak and what it shared with this process when it began.
template <typename Work>
void measureInChild(benchmark::State& state, Work work) {
    // Static, so the numbers keep rising when the library calls the benchmark again with more
    // iterations, and no run reuses an earlier output path.
    static int runs = 0;
    long peakKilobytes = 0;
    long startKilobytes = 0;
    for (auto _ : state) {
        const int run = ++runs;
        startKilobytes = residentKilobytes();
        const pid_t child = fork();
        if (child == 0) {
            // An exception must not leave the child's copy of the benchmark loop, so it becomes
            // exit status 1, which the parent reports as a failure.
            try {
                work(run);
            } catch (...) {
                _exit(1);
            }
            // _exit skips static destructors. A normal exit would destroy the child's copy of the
            // large store and delete the folder that the parent and later rounds still use.
            _exit(0);
        }
        int status = 0;
        rusage usage{};
        if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the work failed");
            return;
        }
        // On Linux ru_maxrss is in kilobytes. The peak is the highest of all rounds, while the
        // starting size is that of the last round.
        peakKilobytes = std::max(peakKilobytes, usage.ru_maxrss);
    }
    state.counters["peak_rss_MB"] = static_cast<double>(peakKilobytes) / 1024.0;
    state.counters["start_rss_MB"] = static_cast<double>(startKilobytes) / 1024.0;
}

SyncArchive::Environment environment(NoPins& pins, UserDefaults& defaults) {
    AppRuntime::registerDefaults(defaults);
    return {pins,
            [] { return std::optional<UUID>(); },
            defaults,
            [] { return CustomThemeLibrary().encoded(); },
            [] { return Date(800'000'000); },
            TimeZone::utc(),
            TimeZone::utc()};
}

void BM_WriteArchiveOf10000DaysWith1000Images(benchmark::State& state) {
    LargeStore& store = largeStore();
    measureInChild(state, [&store](int run) {
        NoPins pins;
        UserDefaults defaults;
        ModelContainer container(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(store.file, true));
        SyncArchive::write(container.mainContext(), store.folder.path() / ("archives-" + std::to_string(run)),
                           Date(800'000'000), environment(pins, defaults));
    });
}
BENCHMARK(BM_WriteArchiveOf10000DaysWith1000Images)->Unit(benchmark::kMillisecond);

void BM_MoveLegacyStoreOf10000DaysWith1000Images(benchmark::State& state) {
    LargeStore& store = largeStore();
    measureInChild(state, [&store](int run) {
        NoPins pins;
        UserDefaults defaults;
        const fs::path to = store.folder.path() / ("account-" + std::to_string(run)) / "store-0" / "default.store";
        SyncArchive::migrateClosedLegacyStore(store.file, to, environment(pins, defaults));
    });
}
BENCHMARK(BM_MoveLegacyStoreOf10000DaysWith1000Images)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo
