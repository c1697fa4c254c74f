/*
 * Times two costs of the SQLite model store: opening a version one file, which migrates it, and
 * fetching the days that are not deleted from a current one. The old file is written with plain
 * SQL on the frozen script, because the containers here are made with the current schema. The
 * current file is filled through a container and then opened again for the fetches.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "KelvoPlatform/ModelStore/Schemas/FrozenSchemaScripts.hpp"
#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"

namespace kelvo {
namespace {

constexpr int dayCount = 10'000;

class BenchmarkFolder {
public:
    BenchmarkFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-store-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~BenchmarkFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Writes the old store row by row without the model layer. The file must not be in use yet, as it
// is opened in the mode for new files.
void buildVersionOneStore(const std::filesystem::path& file) {
    SqliteConnection connection(file, SqliteConnection::Mode::newFile);
    connection.execute(frozenSchemaScript(1));
    // One transaction spans all the inserts. Without it SQLite would commit each of the 10,000
    // rows on its own, and the set-up would take far longer.
    connection.begin();
    for (int index = 0; index < dayCount; ++index) {
        // The values follow from the index. Row 200 gets the target date 86400 * 200 + 0.5 =
        // 17280000.5, is pinned because 200 % 100 is 0, has sort order 200 and was created at
        // 1200. That makes 100 pinned rows in all.
        connection
            .statement("INSERT INTO Event (id, name, calendarKindRaw, targetDate, recurrenceRaw, reminderEnabled, "
                       "reminderHour, reminderMinute, reminderAdvanceDays, note, displayUnitRaw, displayStyleRaw, pinned, "
                       "sortOrder, createdAt) VALUES (?1, ?2, 'solar', ?3, 'yearly', 0, 9, 0, 0, ?4, 'day', 'text', ?5, ?6, ?7)")
            ->bind(1, UUID::random().uuidString())
            .bind(2, "日子 " + std::to_string(index))
            .bind(3, 86400.0 * index + 0.5)
            .bind(4, std::string("note"))
            .bind(5, std::int64_t{index % 100 == 0})
            .bind(6, static_cast<double>(index))
            .bind(7, 1000.0 + index)
            .run();
    }
    connection.commit();
}

void BM_OpenAndMigrateVersionOneStoreOf10000Days(benchmark::State& state) {
    BenchmarkFolder folder;
    const auto source = folder.path() / "v1.store";
    const auto file = folder.path() / "days.store";
    buildVersionOneStore(source);
    for (auto _ : state) {
        state.PauseTiming();
        // The pass before left this file migrated, so the untouched version one store is copied
        // over it. Otherwise only the first pass would have anything to migrate.
        std::filesystem::copy_file(source, file, std::filesystem::copy_options::overwrite_existing);
        state.ResumeTiming();
        ModelContainer container(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
        benchmark::DoNotOptimize(&container);
    }
}
BENCHMARK(BM_OpenAndMigrateVersionOneStoreOf10000Days)->Unit(benchmark::kMillisecond);

void BM_FetchNotDeletedDaysFromVersionEightStoreOf10000Days(benchmark::State& state) {
    BenchmarkFolder folder;
    const auto file = folder.path() / "days.store";
    {
        // Ends at the closing brace, so the timed fetches go through a container that did not
        // insert these rows itself.
        ModelContainer container(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
        for (int index = 0; index < dayCount; ++index) {
            auto day = ModelObject::make(EventEntity::description());
            day->set(EventEntity::name, "日子 " + std::to_string(index));
            day->set(EventEntity::targetDate, Date(86400.0 * index));
            day->set(EventEntity::dateTimeZoneID, std::optional<std::string>("Asia/Shanghai"));
            // Every tenth day is marked as deleted, 1,000 in all, which gives the fetch something
            // to filter out.
            if (index % 10 == 0) day->set(EventEntity::deletedAt, std::optional(Date(5.0)));
            container.mainContext().insert(day);
        }
        container.mainContext().save();
    }
    ModelContainer container(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
    for (auto _ : state) {
        auto days = container.mainContext().fetch(EventEntity::notDeleted());
        // 10,000 - 10,000 / 10 leaves 9,000 days. Any other number means the filter or the set-up
        // changed, and the time would not be comparable.
        if (days.size() != dayCount - dayCount / 10) state.SkipWithError("wrong number of days");
        benchmark::DoNotOptimize(days.data());
    }
}
BENCHMARK(BM_FetchNotDeletedDaysFromVersionEightStoreOf10000Days)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo
