/*
 * Runs the life cycle of preference sync: starting, stopping, and turning notices from the store,
 * the defaults and the theme store into queued work. Each start gets a new generation number, and
 * queued work runs only if its number is still current. A local change is saved first and then
 * offered for pushing, which does nothing until the store's first accepted change has marked the
 * initial sync complete. The store object survives a stop, while the observers and the per-start
 * state do not.
 */
#include "Kelvo/Services/Sync/PreferencesSync.hpp"

#include "Kelvo/Services/Account/AccountGuard.hpp"
#include "Kelvo/Services/Appearance/ThemeStore.hpp"
#include "Kelvo/Services/Shell/AppClock.hpp"
#include "Kelvo/Services/Shell/AppRuntime.hpp"
#include "Kelvo/Services/Sync/FolderCloudPreferencesStorage.hpp"
#include "Kelvo/Services/Sync/SyncedPreferences.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/Digest.hpp"
#include "KelvoPlatform/QtScheduler.hpp"

namespace kelvo {

PreferencesSync::PreferencesSync(Environment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)) {}

PreferencesSync::~PreferencesSync() { *alive_ = false; }

PreferencesSync& PreferencesSync::shared() {
    static PreferencesSync* const instance = [] {
        // Never destroyed, like the services it reads: queued work may still be due at exit.
        auto* scheduler = new QtScheduler;
        auto* neighbours = new GuardedPreferencesSyncNeighbours(AccountGuard::shared(), ThemeStore::shared(),
                                                                UserDefaults::standard(), AppRuntime::isPreview(),
                                                                [] { AppClock::shared().dataChanged(); });
        return new PreferencesSync({
            .neighbours = *neighbours,
            .defaults = UserDefaults::standard(),
            .scheduler = *scheduler,
            .makeStore = [scheduler] {
                return std::make_unique<FolderCloudPreferencesStorage>(FolderCloudConfiguration::fromEnvironment(), *scheduler);
            },
            .themeLibraryKey = themeLibraryKey(BundleInfo::main()),
            .persistScopedPreferences = true,
            .now = [] { return Clock::now(); },
        });
    }();
    return *instance;
}

std::string PreferencesSync::themeLibraryKey(const BundleInfo& bundle) {
    const std::string container = bundle.string("KelvoICloudContainer").value_or("local");
    const std::string environment = bundle.string("KelvoICloudEnvironment").value_or("local");
    // A bundle that names neither entry hashes "local/local". Another container or environment
    // gives another key, so their theme libraries stay apart in one store.
    return "customThemes.v1." + sha256Hex(container + "/" + environment);
}

void PreferencesSync::start(const CloudSyncMode& mode) {
    // Stopping first makes a repeated start safe: old observers go, and the generation rises
    // before it is captured below. This happens even when the new mode then forbids syncing.
    stop();
    if (mode.isDisabled() || !environment_.neighbours.maySync()) return;
    if (!store_) store_ = environment_.makeStore();
    active_ = true;
    // The baseline must be set before any notice is handled, or the theme already in use would
    // look like a fresh local pick.
    observedThemeID_ = currentThemeID();
    setThemeSyncError(std::nullopt);

    const std::uint64_t generation = generation_;
    // Context object for all three observations; destroying it in stop ends them together.
    observers_ = std::make_unique<QObject>();
    store_->observeExternalChanges(observers_.get(), [this, generation](const std::vector<std::string>& keys, std::optional<int> reason) {
        post(generation, [this, keys, reason] {
            if (active_) receiveRemoteChange(keys, reason);
        });
    });
    connect(&environment_.defaults, &UserDefaults::didChange, observers_.get(),
            [this, generation] { post(generation, [this] { defaultsChanged(); }); });
    environment_.neighbours.observeThemeChanges(observers_.get(),
                                                [this, generation] { post(generation, [this] { pushLocalChanges(); }); });
    // Nothing is pushed or pulled here: the first exchange waits for the store's first notice.
    store_->synchronize();
}

void PreferencesSync::stop() {
    // Must come before active_ is cleared, since persistLocalPreferences does nothing while
    // inactive.
    if (active_) persistLocalPreferences();
    // Drops work already queued, which disconnecting cannot recall: a task posted under generation
    // 1 finds 2 here and does not run.
    ++generation_;
    active_ = false;
    initialSyncComplete_ = false;
    pendingThemeID_.reset();
    localSelectionPending_ = false;
    observers_.reset();
}

void PreferencesSync::post(std::uint64_t generation, std::function<void()> work) {
    environment_.scheduler.post([this, alive = std::weak_ptr<bool>(alive_), generation, work = std::move(work)] {
        // The lifetime check comes first because generation_ belongs to this object; once it is
        // destroyed the weak pointer is expired and the member is not read.
        if (alive.lock() && generation_ == generation) work();
    });
}

void PreferencesSync::defaultsChanged() {
    const std::optional<std::string> themeID = currentThemeID();
    // Applying a remote theme updates observedThemeID_ in the same turn, so its queued defaults
    // notice finds both equal here. A user's change from "a" to "b" finds them different and is
    // marked as pending.
    if (themeID != observedThemeID_) {
        // A theme picked here: it wins over remote picks until it has been pushed.
        pendingThemeID_.reset();
        localSelectionPending_ = true;
        observedThemeID_ = themeID;
    }
    persistLocalPreferences();
    pushLocalChanges();
}

void PreferencesSync::persistLocalPreferences() {
    if (!active_ || !environment_.persistScopedPreferences) return;
    environment_.neighbours.writeLocalPreferences();
}

void PreferencesSync::setThemeSyncError(std::optional<std::string> text) {
    // The signal fires only when the text differs, so repeated successful exchanges do not notify
    // again.
    if (themeSyncError_ == text) return;
    themeSyncError_ = std::move(text);
    emit themeSyncErrorChanged();
}

std::optional<std::string> PreferencesSync::currentThemeID() const { return environment_.defaults.string("themeId"); }

std::optional<std::string> PreferencesSync::validated(const DefaultsValue& value, std::string_view key) const {
    return SyncedPreferences::validatedValue(key, value, [this] { return environment_.neighbours.themeIDs(); });
}

}  // namespace kelvo
