/*
 * Times writing a backup of 10,000 days to a file and merging such a file into an empty store. One
 * ExportedStore, built on first use, feeds both benchmarks, and its rows pass through
 * BackupService::document and write. For the import, the file is read again and BackupStore::merge
 * connects the service to the context, revisions and icons of a new store.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "Kelvo/Services/Backup/BackupService.hpp"
#include "Kelvo/Services/Backup/StoreBackupRevisions.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"

namespace kelvo {
namespace {

constexpr int dayCount = 10'000;
constexpr int iconCount = 200;

class BackupBenchmarkFolder {
public:
    BackupBenchmarkFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-backup-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~BackupBenchmarkFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Reports no preparation error and lets every write through, with cloud sync disabled, so the
// controller works on the local file alone.
class OpenGuard : public AccountGuardAccess {
public:
    explicit OpenGuard(std::filesystem::path store) : store_(std::move(store)) {}
    std::optional<std::string> preparationError() const override { return std::nullopt; }
    CloudSyncMode preparedMode() const override { return CloudSyncMode::disabled(); }
    std::filesystem::path storeURL() const override { return store_; }
    std::filesystem::path localDirectory() const override { return store_.parent_path(); }
    void requireWritableSession() const override {}

private:
    std::filesystem::path store_;
};

class NoPins : public PinStoreAccess {
public:
    // False here, so a controller is told that there are no older pins to take over.
    bool needsLegacyAdoption() const override { return false; }
    void adoptLegacy(const std::vector<UUID>&, const std::optional<UUID>&) override {}
    void pin(const std::optional<UUID>&, bool) override {}
    bool isPinned(const UUID&) const override { return false; }
    void releaseIfPinned(const UUID&) override {}
};

// A 512-pixel picture with a gradient, so that each icon is a PNG of a realistic size.
std::string iconPng(int seed) {
    QImage image(512, 512, QImage::Format_RGB32);
    for (int y = 0; y < 512; ++y) {
        // The cast holds because Format_RGB32 stores each pixel as one 32-bit value, the form that
        // qRgb returns.
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        // For x 250, y 10 and seed 50 the colour is red 300 % 256 = 44, green 80 and blue 250 ^ 10
        // = 240. The seed counts modulo 256, so seeds 0 and 6,400 give the same picture.
        for (int x = 0; x < 512; ++x) line[x] = qRgb((x + seed) % 256, (y * 3 + seed) % 256, (x ^ y) % 256);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes.toStdString();
}

// A store of its own in a folder of its own, with the real store owner and icon store.
struct BackupStore {
    BackupBenchmarkFolder folder;
    UserDefaults defaults;
    BundleInfo bundle = BundleInfo::fromJson(R"({"CFBundleIdentifier": "com.kelvo.app"})");
    OpenGuard guard{folder.path() / "default.store"};
    NoPins pins;
    // The lambda looks the folder up through this at each call, and revisions below does the same
    // for the controller. A BackupStore must therefore stay where it was built and not be copied
    // or moved.
    IconStore icons{[this] { return folder.path() / "Icons"; }};
    // Declared after all that it refers to, so that it is created last of them and destroyed
    // before any of them, the folder included.
    std::unique_ptr<DataController> controller = std::make_unique<DataController>(DataController::Environment{
        guard, pins, icons, defaults, bundle, AppPaths("com.kelvo.app", folder.path() / "c", folder.path() / "d"),
        false, Date(800'000'000)});
    StoreBackupRevisions revisions{[this]() -> DataController& { return *controller; }};

    ModelContext& context() { return controller->container().mainContext(); }

    // Merges into this store with callbacks that report no id and otherwise do nothing. The date
    // and the time zone are fixed, so the result does not depend on the machine or the day.
    ImportSummary merge(const BackupFile& backup) {
        const BackupMergeTarget target{context(), revisions, icons, [] { return std::optional<UUID>(); },
                                       [](const UUID&) {}, [] {}, [](const auto&) {}, [] {}};
        return BackupService::merge(backup, target, false, Date(800'000'000), *TimeZone::named("Asia/Shanghai"));
    }
};

// 10,000 days, every 50th with a custom icon file and its bytes.
struct ExportedStore {
    BackupStore store;
    std::vector<std::shared_ptr<ModelObject>> rows;

    ExportedStore() {
        std::filesystem::create_directories(store.icons.directory());
        for (int index = 0; index < dayCount; ++index) {
            Event event(Date(700'000'000.0 + index));
            event.setName("日子 " + std::to_string(index));
            // Target dates repeat after 3,000 days, so indexes 0, 3,000, 6,000 and 9,000 share
            // one.
            event.setTargetDate(Date(800'000'000.0 + 86400.0 * (index % 3000)));
            event.setDateTimeZoneID("Asia/Shanghai");
            event.setNote("备注 " + std::to_string(index));
            // 10,000 / 200 = 50, so every fiftieth day gets an icon.
            if (index % (dayCount / iconCount) == 0) {
                const std::string png = iconPng(index);
                // A random name keeps the files apart even where two seeds give equal pictures.
                const std::string name = UUID::random().uuidString() + ".png";
                std::ofstream(store.icons.directory() / name, std::ios::binary) << png;
                event.setIconFile(name);
                event.setIconImageData(png);
            }
            auto row = ModelObject::make(EventEntity::description());
            // The icon bytes go into the row here, in addition to the file written above.
            EventRowMapping::write(event, *row, ImageBytes::included);
            store.context().insert(row);
            // The list holds the same objects as the context, so the export can use them without a
            // fetch.
            rows.push_back(row);
        }
        store.context().save();
    }
};

ExportedStore& exportedStore() {
    // Built at the first call and kept until the process ends. The library may call a benchmark
    // function several times to settle its number of passes, and later calls find the store ready.
    static ExportedStore store;
    return store;
}

void BM_ExportBackupOf10000DaysWith200Icons(benchmark::State& state) {
    ExportedStore& exported = exportedStore();
    const BackupService::ExportSource source{exported.store.icons.directory(), std::nullopt, exported.store.defaults,
                                             Date(800'000'000)};
    const std::filesystem::path file = exported.store.folder.path() / "days.kelvo-backup";
    // Each pass builds the document and writes it over the same file, so both steps are in the
    // time.
    for (auto _ : state) BackupService::write(BackupService::document(exported.rows, source), file);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
}
BENCHMARK(BM_ExportBackupOf10000DaysWith200Icons)->Unit(benchmark::kMillisecond);

void BM_ImportBackupOf10000DaysWith200IconsIntoAnEmptyStore(benchmark::State& state) {
    ExportedStore& exported = exportedStore();
    const std::filesystem::path file = exported.store.folder.path() / "import.kelvo-backup";
    // Written to a file of its own before the loop, so the import does not depend on the export
    // benchmark having run.
    BackupService::write(BackupService::document(exported.rows, {exported.store.icons.directory(), std::nullopt,
                                                                 exported.store.defaults, Date(800'000'000)}),
                         file);
    for (auto _ : state) {
        state.PauseTiming();
        // Every pass needs an empty store: a second merge into the same one would meet the days
        // that are already there.
        auto target = std::make_unique<BackupStore>();
        state.ResumeTiming();
        // Reading the file is timed together with the merge.
        const ImportSummary summary = target->merge(BackupService::read(file));
        if (summary.imported != dayCount) state.SkipWithError("not every day was imported");
        state.PauseTiming();
        // Closing the store and deleting its folder happen while the timer is paused.
        target.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportBackupOf10000DaysWith200IconsIntoAnEmptyStore)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo
