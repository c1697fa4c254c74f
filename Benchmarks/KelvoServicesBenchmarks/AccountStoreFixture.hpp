#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "Kelvo/Services/Store/DataController.hpp"
#include "SavedDays.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"

// An account store of 10,000 days on disk and the stand-ins the store owner opens it with.
namespace kelvo::benchmarks {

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
            }
            insertSavedDay(context, event, "mac-1", keepsAttachments, revisionsPerDay);
        }
        context.save();
    }

    DataController::Environment environment(IconStoreAccess& iconAccess) {
        return {guard,
                pins,
                iconAccess,
                defaults,
                bundle,
                AppPaths("com.kelvo.app", folder.path() / "c", folder.path() / "d"),
                false,
                Date(800'000'000)};
    }

    std::unique_ptr<DataController> open() { return std::make_unique<DataController>(environment(icons)); }

    // The store owner with its writes, reaching `iconAccess` for the icon files (by default none).
    std::unique_ptr<DataController> openForWrites(IconStoreAccess* iconAccess = nullptr) {
        static QuietShell shell;
        static NoBackups backups;
        return std::make_unique<DataController>(environment(iconAccess ? *iconAccess : icons),
                                                DataController::WriteNeighbours{shell, backups});
    }
};

}  // namespace kelvo::benchmarks
