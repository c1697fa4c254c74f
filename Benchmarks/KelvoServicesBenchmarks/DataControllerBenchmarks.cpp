#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "Kelvo/Services/Store/ConflictStoreReads.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "Kelvo/Services/Sync/ConflictCenter.hpp"
#include "Kelvo/Services/Sync/SyncStatusService.hpp"
#include "KelvoCore/Model/EventAttachment.hpp"
#include "KelvoCore/Sync/EventRevision.hpp"
#include "KelvoPlatform/ManualScheduler.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentRowMapping.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionRowMapping.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"

namespace kelvo {
namespace {

constexpr int dayCount = 10'000;
constexpr int imageEvery = 10;
constexpr std::size_t imageBytes = 100'000;

class BenchmarkFolder {
public:
    BenchmarkFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-services-bench-XXXXXX").string();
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

class NoAccountGuard : public AccountGuardAccess {
public:
    explicit NoAccountGuard(std::filesystem::path store) : store_(std::move(store)) {}
    std::optional<std::string> preparationError() const override { return std::nullopt; }
    CloudSyncMode preparedMode() const override { return CloudSyncMode::privateDatabase("iCloud.com.kelvo.app"); }
    std::filesystem::path storeURL() const override { return store_; }
    std::filesystem::path localDirectory() const override { return store_.parent_path(); }
    void requireWritableSession() const override {}

private:
    std::filesystem::path store_;
};

class MemoryPins : public PinStoreAccess {
public:
    bool needsLegacyAdoption() const override { return true; }
    void adoptLegacy(const std::vector<UUID>&, const std::optional<UUID>&) override {}
    void pin(const std::optional<UUID>&, bool) override {}
    bool isPinned(const UUID&) const override { return false; }
    void releaseIfPinned(const UUID&) override {}
};

class IconFolder : public IconStoreAccess {
public:
    explicit IconFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::filesystem::path directory() const override { return folder_; }
    void materializeMissing(ModelContext&) override {}
    std::string savePNG(const QImage&) override { throw std::runtime_error("no icon files in this benchmark"); }
    void remove(const std::optional<std::string>&) override {}
    void deleteUnreferenced(const std::vector<std::string>&, ModelContext&) override {}

private:
    std::filesystem::path folder_;
};

// An account store of 10,000 days whose rows equal their current versions; every tenth day holds a
// 100 KB image, kept as an attachment as well when asked.
struct AccountStore {
    BenchmarkFolder folder;
    std::filesystem::path file = folder.path() / "default.store";
    UserDefaults defaults;
    BundleInfo bundle = BundleInfo::fromJson(R"({"CFBundleIdentifier": "com.kelvo.app"})");
    NoAccountGuard guard{file};
    MemoryPins pins;
    IconFolder icons{folder.path() / "Icons"};

    AccountStore(int revisionsPerDay, bool keepsAttachments) {
        ModelContainer container(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(file));
        ModelContext& context = container.mainContext();
        for (int index = 0; index < dayCount; ++index) {
            Event event(Date(700'000'000.0 + index));
            event.setName("日子 " + std::to_string(index));
            event.setTargetDate(Date(800'000'000.0 + 86400.0 * index));
            event.setDateTimeZoneID("Asia/Shanghai");
            if (index % imageEvery == 0) {
                event.setIconImageData(std::string(imageBytes, static_cast<char>(index % 251)) + std::to_string(index));
                event.setIconFile(EventSyncPayload::imageHash(*event.iconImageData()) + ".png");
                if (keepsAttachments) {
                    auto attachment = ModelObject::make(EventAttachmentEntity::description());
                    EventAttachmentRowMapping::write(EventAttachment(*event.iconImageData()), *attachment);
                    context.insert(attachment);
                }
            }
            auto row = ModelObject::make(EventEntity::description());
            EventRowMapping::write(event, *row, ImageBytes::included);
            context.insert(row);
            std::optional<UUID> parent;
            for (int count = 0; count < revisionsPerDay; ++count) {
                EventSyncPayload payload(event, false, TimeZone::utc());
                payload.note = count + 1 == revisionsPerDay ? "" : "草稿 " + std::to_string(count);
                const EventRevision revision(UUID::random(), event.id(), parent, "mac-1", event.createdAt(), payload, {});
                auto revisionRow = ModelObject::make(EventRevisionEntity::description());
                EventRevisionRowMapping::write(revision, *revisionRow);
                context.insert(revisionRow);
                parent = revision.revisionID();
            }
        }
        context.save();
    }

    std::unique_ptr<DataController> open() {
        return std::make_unique<DataController>(DataController::Environment{
            guard, pins, icons, defaults, bundle, AppPaths("com.kelvo.app", folder.path() / "c", folder.path() / "d"),
            false, Date(800'000'000)});
    }
};

AccountStore& accountStore() {
    static AccountStore store(1, false);
    return store;
}

AccountStore& storeWithHistories() {
    static AccountStore store(3, true);
    return store;
}

void BM_OpenAccountStoreOf10000DaysWithMaintenance(benchmark::State& state) {
    AccountStore& store = accountStore();
    for (auto _ : state) {
        const auto controller = store.open();
        if (controller->startupError()) state.SkipWithError(controller->startupError()->c_str());
        benchmark::DoNotOptimize(controller.get());
    }
}
BENCHMARK(BM_OpenAccountStoreOf10000DaysWithMaintenance)->Unit(benchmark::kMillisecond);

template <typename Query>
void runQuery(benchmark::State& state, Query query) {
    const auto controller = accountStore().open();
    ModelContext& context = controller->container().mainContext();
    for (auto _ : state) benchmark::DoNotOptimize(query(*controller, context));
}

void BM_ActiveEventsOf10000Days(benchmark::State& state) {
    runQuery(state, [](DataController& controller, ModelContext& context) { return controller.activeEvents(context); });
}
BENCHMARK(BM_ActiveEventsOf10000Days)->Unit(benchmark::kMillisecond);

void BM_PendingConflictsOf10000Days(benchmark::State& state) {
    runQuery(state,
             [](DataController& controller, ModelContext& context) { return controller.pendingConflicts(context); });
}
BENCHMARK(BM_PendingConflictsOf10000Days)->Unit(benchmark::kMillisecond);

void BM_RevisionIssuesOf10000Days(benchmark::State& state) {
    runQuery(state, [](DataController& controller, ModelContext& context) {
        return controller.revisionStore().revisionIssues(context);
    });
}
BENCHMARK(BM_RevisionIssuesOf10000Days)->Unit(benchmark::kMillisecond);

void BM_ReconcileUnchanged10000DaysOfThreeRevisions(benchmark::State& state) {
    const auto controller = storeWithHistories().open();
    ModelContext& context = controller->container().mainContext();
    for (auto _ : state) controller->reconcileSyncedState(context, Date(800'000'000));
}
BENCHMARK(BM_ReconcileUnchanged10000DaysOfThreeRevisions)->Unit(benchmark::kMillisecond);

// Another computer's import left 1,000 rows away from their current version; the run brings them back.
void BM_ReconcileAfterAnImportChanged1000Rows(benchmark::State& state) {
    AccountStore& store = storeWithHistories();
    const auto controller = store.open();
    ModelContext& context = controller->container().mainContext();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            ModelContainer mirror(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(store.file));
            const auto rows = mirror.mainContext().fetch(EventEntity::all());
            for (std::size_t index = 0; index < rows.size(); index += rows.size() / 1000) {
                rows[index]->set(EventEntity::name, "导入 " + std::to_string(round));
            }
            mirror.mainContext().save();
        }
        ++round;
        state.ResumeTiming();
        controller->reconcileSyncedState(context, Date(800'000'000));
    }
}
BENCHMARK(BM_ReconcileAfterAnImportChanged1000Rows)->Unit(benchmark::kMillisecond);

// The sync status's fingerprint and one refresh of the conflict center over the store of 10,000
// days with three revisions each and 1,000 attachments.
void BM_ContentFingerprintOf10000DaysOfThreeRevisions(benchmark::State& state) {
    const auto controller = storeWithHistories().open();
    ModelContext& context = controller->container().mainContext();
    for (auto _ : state) benchmark::DoNotOptimize(SyncStatusService::contentFingerprint(context));
}
BENCHMARK(BM_ContentFingerprintOf10000DaysOfThreeRevisions)->Unit(benchmark::kMillisecond);

void BM_ConflictCenterRefreshOf10000DaysOfThreeRevisions(benchmark::State& state) {
    AccountStore& store = storeWithHistories();
    const auto controller = store.open();
    ManualScheduler scheduler;
    ConflictStoreReads reads(*controller);
    IconStore icons([&store] { return store.folder.path() / "Icons"; });
    UserDefaults defaults;
    ConflictCenter center(ConflictCenter::Neighbours{
        .scheduler = scheduler,
        .store = reads,
        .icons = icons,
        .defaults = defaults,
        .application = nullptr,
        .scopedKey = [](std::string_view key) { return std::string(key); },
        .timeZone = [] { return TimeZone::utc(); },
    });
    for (auto _ : state) center.refresh();
    state.counters["duplicateGroups"] = static_cast<double>(center.duplicateCount());
}
BENCHMARK(BM_ConflictCenterRefreshOf10000DaysOfThreeRevisions)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo

namespace kelvo {
namespace {

class QuietShell : public StoreShellAccess {
public:
    void dataChanged() override {}
    std::optional<UUID> selectedID() const override { return std::nullopt; }
    void setSelectedID(std::optional<UUID>) override {}
    void showError(const std::string&) override {}
};

class NoBackups : public BackupMergeAccess {
public:
    ImportSummary merge(const BackupFile&, ModelContext&, bool, const std::filesystem::path&) override { return {}; }
};

std::unique_ptr<DataController> openForWrites(AccountStore& store) {
    static QuietShell shell;
    static NoBackups backups;
    return std::make_unique<DataController>(
        DataController::Environment{store.guard, store.pins, store.icons, store.defaults, store.bundle,
                                    AppPaths("com.kelvo.app", store.folder.path() / "c", store.folder.path() / "d"),
                                    false, Date(800'000'000)},
        DataController::WriteNeighbours{shell, backups});
}

// The editor saves a renamed day of the store of 10,000 days with three revisions each. These two
// run last: they change the store the benchmarks above read.
void BM_SaveAnExistingDayAmong10000(benchmark::State& state) {
    const auto controller = openForWrites(storeWithHistories());
    ModelContext& context = controller->container().mainContext();
    const auto row = context.fetch(EventEntity::all())[dayCount / 2];
    const TimeZone zone = *TimeZone::named("Asia/Shanghai");
    int round = 0;
    for (auto _ : state) {
        EventDraft draft(EventRowMapping::event(*row, ImageBytes::included), zone, TimeZone::system(), false);
        draft.setName("改名 " + std::to_string(++round));
        controller->save(draft, row, context, std::nullopt);
    }
}
BENCHMARK(BM_SaveAnExistingDayAmong10000)->Unit(benchmark::kMillisecond);

// Emptying a trash of 100 days in that store; each round trashes the next 100 first, untimed.
void BM_EmptyATrashOf100DaysAmong10000(benchmark::State& state) {
    const auto controller = openForWrites(storeWithHistories());
    ModelContext& context = controller->container().mainContext();
    for (auto _ : state) {
        state.PauseTiming();
        const auto rows = context.fetch(EventEntity::notDeleted());
        for (std::size_t index = 0; index < 100 && index < rows.size(); ++index) {
            rows[index]->set(EventEntity::deletedAt, std::optional<Date>(Date(800'000'000)));
        }
        context.save();
        state.ResumeTiming();
        if (controller->emptyTrash(context) != 100) state.SkipWithError("not 100 days purged");
    }
}
// Each round uses up 100 of the days, so the rounds are counted.
BENCHMARK(BM_EmptyATrashOf100DaysAmong10000)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace kelvo
