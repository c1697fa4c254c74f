/*
 * Builds the set of neighbours a day store is opened with and hands them out by reference. The
 * constructor settles preview state and paths first, then the guard, which picks the store file
 * and makes its folder, then the icon store, whose folder depends on the guard. Icon files are
 * handled by a real icon store underneath, while a backup merge is refused with an error.
 */
#include "Kelvo/Services/StandInNeighbours.hpp"

#include "Kelvo/Services/AppRuntime.hpp"
#include "Kelvo/Services/ApplicationShell.hpp"
#include "Kelvo/Services/IconStore.hpp"
#include "Kelvo/Services/PinStore.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoFiles/PrivateFolders.hpp"

namespace kelvo {

class StandInNeighbours::AccountGuard : public AccountGuardAccess {
public:
    AccountGuard(const AppPaths& paths, bool isPreview)
        : mode_(CloudSyncMode::current(BundleInfo::main(), UserDefaults::standard(), isPreview)),
          directory_(paths.defaultStoreDirectory()),
          storeURL_(paths.defaultStoreFile()) {
        // The preview keeps its days in memory and needs no folder.
        if (isPreview) return;
        // A failure is kept as a sentence for preparationError() and not thrown, so construction
        // goes on and the paths stay readable.
        if (const std::error_code error = PrivateFolders::create(directory_)) {
            preparationError_ = "无法创建本地数据文件夹：" + error.message() + "。";
        }
    }

    std::optional<std::string> preparationError() const override { return preparationError_; }
    CloudSyncMode preparedMode() const override { return mode_; }
    std::filesystem::path storeURL() const override { return storeURL_; }
    std::filesystem::path localDirectory() const override { return directory_; }
    // The stand-in knows no account, so nothing ever makes the copy read-only.
    void requireWritableSession() const override {}

private:
    CloudSyncMode mode_;
    std::filesystem::path directory_;
    std::filesystem::path storeURL_;
    std::optional<std::string> preparationError_;
};

class StandInNeighbours::IconStore : public IconStoreAccess {
public:
    // The callback holds its own copy of the folder, so it does not depend on this object's
    // members.
    explicit IconStore(std::filesystem::path directory)
        : directory_(std::move(directory)), files_([folder = directory_] { return folder; }) {}

    std::filesystem::path directory() const override { return directory_; }
    void materializeMissing(ModelContext&) override {}
    std::string savePNG(const QImage& image) override { return files_.savePNG(image); }
    void remove(const std::optional<std::string>& name) override { files_.remove(name); }
    void deleteUnreferenced(const std::vector<std::string>& names, ModelContext& context) override {
        files_.deleteUnreferenced(names, context);
    }

private:
    std::filesystem::path directory_;
    // The qualifier is needed: inside this class the bare name means the class itself.
    kelvo::IconStore files_;
};

namespace {

class UnavailableBackupMerge : public BackupMergeAccess {
public:
    ImportSummary merge(const BackupFile&, ModelContext&, bool, const std::filesystem::path&) override {
        throw EventValidationError("暂时无法从备份恢复。");
    }
};

}  // namespace

// Members are initialised in the order the header declares them, and each step here reads earlier
// ones, so that order must stay.
StandInNeighbours::StandInNeighbours()
    : isPreview_(AppRuntime::isPreview()),
      paths_(AppPaths::current()),
      accountGuard_(std::make_unique<AccountGuard>(paths_, isPreview_)),
      icons_(std::make_unique<IconStore>(
          (isPreview_ ? paths_.applicationSupport() : accountGuard_->localDirectory()) / "Icons")) {}

// Defined here because the unique pointers can only delete the nested classes where those are
// complete.
StandInNeighbours::~StandInNeighbours() = default;

DataController::WriteNeighbours StandInNeighbours::writeNeighbours() {
    // Static, because the returned struct refers to it after this call has ended.
    static UnavailableBackupMerge backups;
    return {ApplicationShell::shared(), backups};
}

DataController::Environment StandInNeighbours::environment() {
    // The guard and icon store are lent, so this object must outlive whatever uses the
    // environment.
    return {*accountGuard_, PinStore::shared(), *icons_, UserDefaults::standard(), BundleInfo::main(), paths_, isPreview_,
            Clock::now()};
}

}  // namespace kelvo
