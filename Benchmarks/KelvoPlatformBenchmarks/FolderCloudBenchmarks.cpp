/*
 * Times folder-based sync between stores that share one root folder, with each computer signed in
 * to the same account. The benchmarks build stores through CloudFolder, fill one with addDays and
 * then drive the mirrors by hand. Queued work runs when the scheduler's runDue is called, so the
 * place of that call decides what is timed. A mirror is built on references to its store and
 * scheduler, so both must be created before it and outlive it.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include <QCoreApplication>

#include "KelvoCore/Support/Clock.hpp"
#include "KelvoPlatform/FolderCloud/CloudKeyValueStore.hpp"
#include "KelvoPlatform/FolderCloud/DeviceLogFolder.hpp"
#include "KelvoPlatform/FolderCloud/SignedInState.hpp"
#include "KelvoPlatform/FolderCloud/StoreMirror.hpp"
#include "KelvoPlatform/ManualScheduler.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"

namespace kelvo {
namespace {

constexpr int dayCount = 10'000;

// Folder watches need the application object.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "FolderCloudBenchmarks";
    // Qt keeps using argc and argv for as long as the application object lives, so they are static
    // rather than locals of this function.
    static char* argv[] = {name, nullptr};
    // The object is never deleted and serves until the process ends. The check lets every
    // benchmark call this function, whichever runs first.
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

class CloudFolder {
public:
    CloudFolder() {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string, and
        // path_ can only be taken from it after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-cloud-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~CloudFolder() {
        // With an error code a failed removal is dropped instead of being thrown out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A computer signed in to "alice" with its own folder, sharing this root.
    FolderCloudConfiguration computer(const std::string& name) const {
        // Computers meet in the shared "root" and differ in the second path: "first" and "second"
        // get folders of their own beside it. The sign-in state is on disk before the
        // configuration is returned, so whatever is built from it finds the account.
        const FolderCloudConfiguration configuration{path_ / "root", path_ / name};
        SignedInState state;
        state.account = "alice";
        state.status = CloudAccountStatus::available;
        state.write(configuration);
        return configuration;
    }
    std::unique_ptr<ModelContainer> store(const std::string& name) const {
        // The suffix keeps the file "first.store" apart from the folder "first", so one name can
        // serve both for the store and for its computer.
        ModelConfiguration configuration = ModelConfiguration::file(path_ / (name + ".store"));
        configuration.cloudDatabase = CloudDatabase{"iCloud.com.kelvo.app", "Production"};
        // No migration plan is passed, since each store here is a new file that starts at this
        // schema.
        return std::make_unique<ModelContainer>(KelvoSchemaV8(), std::nullopt, configuration);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Inserts 20,000 rows, one day and one revision per index, and saves them together in a single
// save at the end.
void addDays(ModelContext& context) {
    for (int index = 0; index < dayCount; ++index) {
        // Drawn here rather than left to the object, because the revision below must carry the
        // same id to belong to this day.
        const UUID id = UUID::random();
        auto day = ModelObject::make(EventEntity::description());
        day->set(EventEntity::id, id);
        day->set(EventEntity::name, "日子 " + std::to_string(index));
        day->set(EventEntity::createdAt, Clock::now());
        context.insert(day);
        auto revision = ModelObject::make(EventRevisionEntity::description());
        revision->set(EventRevisionEntity::revisionID, UUID::random());
        revision->set(EventRevisionEntity::eventID, id);
        revision->set(EventRevisionEntity::payloadData, Blob{std::string(300, 'p')});
        context.insert(revision);
    }
    context.save();
}

void BM_FirstExportOfTenThousandDays(benchmark::State& state) {
    ensureApplication();
    for (auto _ : state) {
        state.PauseTiming();
        CloudFolder folder;
        const auto configuration = folder.computer("first");
        auto store = folder.store("first");
        ManualScheduler scheduler;
        auto mirror = std::make_unique<StoreMirror>(*store, configuration, scheduler);  // attaches on the next turn
        // Saving while the timer is paused keeps the cost of inserting the rows out of the result.
        addDays(store->mainContext());
        state.ResumeTiming();
        scheduler.runDue();  // set-up, then the export of every day and revision
        state.PauseTiming();
        // Proves that the timed call did export: a highest sequence number of zero means the log
        // is empty, and the run is then reported as an error instead of a very fast time.
        const DeviceLogFolder written(ConfinedPath::openRoot(mirror->ownLog().parent_path()));
        if (written.highestSeq() == 0) state.SkipWithError("nothing exported");
        // The mirror goes first because it was built on a reference to the store.
        mirror.reset();
        store.reset();
        state.ResumeTiming();
    }
}
// A fixed count of one stops the library from repeating the pass until enough time has built up.
BENCHMARK(BM_FirstExportOfTenThousandDays)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportOfTenThousandDaysIntoASecondStore(benchmark::State& state) {
    ensureApplication();
    CloudFolder folder;
    {
        // This writer and its store are gone at the closing brace. What remains for the loop is
        // the log they left in the shared root.
        auto store = folder.store("first");
        ManualScheduler scheduler;
        StoreMirror mirror(*store, folder.computer("first"), scheduler);
        addDays(store->mainContext());
        scheduler.runDue();
    }
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new name gives each pass an empty store and a computer folder without any import
        // progress: "second0", then "second1".
        const std::string name = "second" + std::to_string(run++);
        auto store = folder.store(name);
        ManualScheduler scheduler;
        auto mirror = std::make_unique<StoreMirror>(*store, folder.computer(name), scheduler);
        state.ResumeTiming();
        scheduler.runDue();  // set-up, then the import of every line
        state.PauseTiming();
        if (store->mainContext().fetchCount(EventEntity::all()) != dayCount) state.SkipWithError("not every day arrived");
        mirror.reset();
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportOfTenThousandDaysIntoASecondStore)->Unit(benchmark::kMillisecond)->Iterations(1);

// What an import costs once another computer with a long history changed one day: it should cost
// that change, not the history.
void BM_ImportOfOneChangeAfterTenThousandDays(benchmark::State& state) {
    ensureApplication();
    CloudFolder folder;
    auto first = folder.store("first");
    // One scheduler serves both mirrors, so a single runDue runs whatever either of them has
    // queued.
    ManualScheduler scheduler;
    StoreMirror writer(*first, folder.computer("first"), scheduler);
    addDays(first->mainContext());
    scheduler.runDue();
    auto second = folder.store("second");
    StoreMirror reader(*second, folder.computer("second"), scheduler);
    // Takes the reader through the whole history before the loop, so that only the new change is
    // left to import there.
    scheduler.runDue();
    const auto day = first->mainContext().fetch(EventEntity::all()).front();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The counter makes the name differ in every round ("改过 1", "改过 2"), so each save holds a
        // real change.
        day->set(EventEntity::name, "改过 " + std::to_string(++round));
        first->mainContext().save();
        // The export belongs to the other computer and runs while the timer is paused.
        writer.exportNow();
        state.ResumeTiming();
        reader.importNow();
        scheduler.runDue();
    }
    // Checks the last round only: after the loop, round still holds the number in the name written
    // last. Days with other ids are passed over.
    for (const auto& arrived : second->mainContext().fetch(EventEntity::all())) {
        if (arrived->get(EventEntity::id) == day->get(EventEntity::id) &&
            arrived->get(EventEntity::name) != "改过 " + std::to_string(round)) {
            state.SkipWithError("the change did not arrive");
        }
    }
}
BENCHMARK(BM_ImportOfOneChangeAfterTenThousandDays)->Unit(benchmark::kMillisecond);

void BM_SynchronizeFiveHundredKeys(benchmark::State& state) {
    ensureApplication();
    CloudFolder folder;
    ManualScheduler scheduler;
    // The other computer supplies 250 of the 500 keys and synchronizes once, before the measured
    // store exists. The different prefixes keep the two halves from overwriting each other.
    CloudKeyValueStore other(folder.computer("other"), scheduler);
    for (int key = 0; key < 250; ++key) other.set("other." + std::to_string(key), std::string(200, 'o'));
    other.synchronize();
    CloudKeyValueStore store(folder.computer("first"), scheduler);
    std::int64_t round = 0;
    for (auto _ : state) {
        ++round;
        // The round number is the value, so all 250 own keys change before each synchronize.
        for (int key = 0; key < 250; ++key) store.set("own." + std::to_string(key), round);
        if (!store.synchronize()) state.SkipWithError("synchronize failed");
        scheduler.runDue();
    }
}
BENCHMARK(BM_SynchronizeFiveHundredKeys)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo
