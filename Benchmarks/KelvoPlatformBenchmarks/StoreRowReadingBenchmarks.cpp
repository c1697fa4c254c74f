/*
 * Times three steps on a store of days and revisions: finding one day's revisions, adding the
 * lookup indexes, and mapping fetched rows to values. Each benchmark has buildStore write and
 * close a file in a temporary folder and then opens it, or a copy, in a container of its own.
 * createMissingIndexes is the link between the first two: the lookup calls it before its loop, and
 * the index benchmark times it.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionRowMapping.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"

namespace kelvo {
namespace {

constexpr int dayCount = 10'000;
constexpr int revisionsPerDay = 3;

class StoreFolder {
public:
    StoreFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-rows-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~StoreFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::filesystem::path store() const { return path_ / "days.store"; }

private:
    std::filesystem::path path_;
};

// A current store of 10,000 days with three revisions each; returns the days' ids.
std::vector<UUID> buildStore(const std::filesystem::path& file) {
    ModelContainer container(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
    ModelContext& context = container.mainContext();
    std::vector<UUID> ids;
    for (int index = 0; index < dayCount; ++index) {
        auto day = ModelObject::make(EventEntity::description());
        day->set(EventEntity::name, "日子 " + std::to_string(index));
        day->set(EventEntity::targetDate, Date(86400.0 * index));
        context.insert(day);
        // No id was set above, so this is the one the new object came with. The revisions below
        // need it to refer to their day.
        ids.push_back(day->get(EventEntity::id));
    }
    // The rounds are the outer loop, so the three revisions of a day are inserted 10,000 apart and
    // not side by side. Those of the first day are inserts 0, 10,000 and 20,000.
    for (int round = 0; round < revisionsPerDay; ++round) {
        for (const UUID& id : ids) {
            auto revision = ModelObject::make(EventRevisionEntity::description());
            revision->set(EventRevisionEntity::eventID, id);
            revision->set(EventRevisionEntity::payloadData, Blob{std::string(400, 'p')});
            context.insert(revision);
        }
    }
    // A single save covers the 10,000 days and 30,000 revisions.
    context.save();
    return ids;
}

void BM_LookUpOneDaysRevisionsIn10000DaysWith3Revisions(benchmark::State& state) {
    StoreFolder folder;
    const std::vector<UUID> ids = buildStore(folder.store());
    // Declared after folder, so the container closes before the folder is removed.
    ModelContainer container(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(folder.store()));
    // Done before the loop, so the lookups run with the indexes in place and their creation is not
    // timed.
    container.createMissingIndexes();
    std::size_t next = 0;
    for (auto _ : state) {
        const auto rows = container.mainContext().fetchRowKeys(EventRevisionEntity::withEventID(ids[next]));
        if (rows.size() != revisionsPerDay) state.SkipWithError("wrong number of revisions");
        // 7919 shares no factor with 10,000, so the steps reach every id once before any repeats:
        // 0, 7919, 5838, 3757 and so on. Lookups in a row therefore land far apart.
        next = (next + 7919) % ids.size();
    }
}
BENCHMARK(BM_LookUpOneDaysRevisionsIn10000DaysWith3Revisions)->Unit(benchmark::kMillisecond);

// What a store made by a build without the indexes pays once, at the first start after the update.
void BM_AddLookupIndexesTo10000DaysWith3Revisions(benchmark::State& state) {
    StoreFolder folder;
    buildStore(folder.store());
    const auto copy = folder.store().parent_path() / "copy.store";
    for (auto _ : state) {
        state.PauseTiming();
        // Puts back the file as buildStore left it, so no pass starts with the indexes that the
        // one before it added.
        std::filesystem::copy_file(folder.store(), copy, std::filesystem::copy_options::overwrite_existing);
        // Opened while the timer is paused, which leaves only the index creation in the result.
        ModelContainer container(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(copy));
        state.ResumeTiming();
        container.createMissingIndexes();
    }
}
BENCHMARK(BM_AddLookupIndexesTo10000DaysWith3Revisions)->Unit(benchmark::kMillisecond);

// The rows are fetched once; the loop measures turning them into the core's values.
void BM_MapStoredRowsOf10000DaysWith3Revisions(benchmark::State& state) {
    StoreFolder folder;
    buildStore(folder.store());
    ModelContainer container(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(folder.store()));
    // The container above must stay alive through the loop, as these row objects came from its
    // context.
    const auto days = container.mainContext().fetch(EventEntity::all());
    const auto revisions = container.mainContext().fetch(EventRevisionEntity::all());
    for (auto _ : state) {
        // Each pass maps 10,000 days and 30,000 revisions. DoNotOptimize keeps the compiler from
        // dropping results that nothing else uses.
        for (const auto& row : days) benchmark::DoNotOptimize(EventRowMapping::event(*row, ImageBytes::omitted));
        for (const auto& row : revisions) benchmark::DoNotOptimize(EventRevisionRowMapping::revision(*row));
    }
}
BENCHMARK(BM_MapStoredRowsOf10000DaysWith3Revisions)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo
