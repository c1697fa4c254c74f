/*
 * Derives the folder, store path and keys of a local copy from its account, and fills a new
 * account folder from older layouts. The paths go through account() and cloudScope(), so verify()
 * moves them all at once; prepareLocalNamespace() belongs after it, or it may fill a folder that
 * is no longer the one in use. reconcile() compares the signed-in account with the stored one and
 * pauses the copy on a mismatch. A named recovery store replaces the account folder in
 * localDirectory(), but not in storeURL().
 */
#include "Kelvo/Services/Account/AccountGuard.hpp"

#include <stdexcept>
#include <system_error>

#include "Kelvo/Services/Account/AccountGuardKeys.hpp"
#include "Kelvo/Services/Account/FolderCloudAccountAccess.hpp"
#include "Kelvo/Services/Account/LegacyItemCopy.hpp"
#include "Kelvo/Services/Account/SyncArchive.hpp"
#include "Kelvo/Services/Backup/BackupService.hpp"
#include "Kelvo/Services/Shell/AppRuntime.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "Kelvo/Services/Store/RecoveryStoreName.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/Digest.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoCore/Themes/CustomThemeLibrary.hpp"
#include "KelvoFiles/PrivateFolders.hpp"
#include "KelvoFiles/RegularFile.hpp"
#include "KelvoPlatform/QtScheduler.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view accountKey = AccountGuardKeys::account;
constexpr std::string_view pausedKey = AccountGuardKeys::paused;
constexpr std::string_view lastScopeKey = AccountGuardKeys::lastScope;
// Holds the "scope/record name" of the copy that took over the root layout, so that the same days
// are not brought into a second account's copy.
constexpr std::string_view legacyOwnerKey = "syncLegacyStoreOwner";
constexpr std::string_view pendingSettingsName = AccountGuard::pendingSettingsFileName;
// A handful of settings; anything far larger is not ours.
constexpr std::size_t pendingSettingsLimit = 64 * 1024;

// A value stored under the key with another type counts as missing, just like no value.
std::optional<std::string> storedText(const UserDefaults& defaults, std::string_view key) {
    const auto stored = defaults.object(key);
    const std::string* text = stored ? stored->as<std::string>() : nullptr;
    if (!text) return std::nullopt;
    return *text;
}

// Looks at the link itself, not its target: a dangling link still counts as present, so its place
// is not taken for a free one.
bool isPresent(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

}  // namespace

// The writer's callback reads members declared after the writer, such as verifiedAccount_, so it
// may run only once construction is done. It asks for the folder anew on each call, which lets it
// follow a change of account. Starting writesBlocked_ from the stored pause keeps a paused copy
// read-only across restarts.
AccountGuard::AccountGuard(UserDefaults& defaults, const BundleInfo& bundle, AppPaths paths, bool isPreview,
                           CloudAccountAccess& cloud, LocalCopyServices services)
    : defaults_(defaults),
      bundle_(bundle),
      paths_(std::move(paths)),
      isPreview_(isPreview),
      cloud_(cloud),
      services_(std::move(services)),
      preferencesWriter_(defaults, [this] { return scopedPreferencesFolder(); }),
      writesBlocked_(defaults.boolean(pausedKey)) {}

AccountGuard& AccountGuard::shared() {
    static AccountGuard* const instance = [] {
        // Never destroyed, like the guard: answers may still be due when the process ends.
        auto* scheduler = new QtScheduler;
        auto* cloud = new FolderCloudAccountAccess(FolderCloudConfiguration::fromEnvironment(), *scheduler);
        LocalCopyServices services{
            [](const fs::path& from, const fs::path& to) { SyncArchive::migrateClosedLegacyStore(from, to); },
            [](const std::map<std::string, std::string>& settings, UserDefaults& defaults) {
                BackupService::applySettings(settings, defaults);
            },
            [] { return std::vector<std::string>(CustomThemeLibrary::builtInIDs.begin(), CustomThemeLibrary::builtInIDs.end()); },
        };
        auto* guard = new AccountGuard(UserDefaults::standard(), BundleInfo::main(), AppPaths::current(),
                                       AppRuntime::isPreview(), *cloud, std::move(services));
        // The main context is looked up when an archive is written, not here, so making the guard
        // does not touch the data controller.
        guard->setArchiveWriter([](ModelContext* context, const fs::path& folder, Date now) {
            return SyncArchive::write(context ? *context : DataController::shared().container().mainContext(), folder, now);
        });
        return guard;
    }();
    return *instance;
}

std::string AccountGuard::accountNamespace(std::string_view text) {
    return sha256Hex(text);
}

std::optional<std::string> AccountGuard::account() const {
    if (verifiedAccount_) return verifiedAccount_;
    return storedText(defaults_, accountKey);
}

std::string AccountGuard::cloudScope() const {
    if (const auto& container = preparedMode_.containerID()) {
        return *container + "/" + bundle_.string("KelvoICloudEnvironment").value_or("Production");
    }
    // The remembered scope comes before the bundle's, so a start that has not verified the account
    // finds the folder the last verified run used, even if the bundle now names another container.
    if (auto remembered = storedText(defaults_, lastScopeKey)) return *remembered;
    if (const auto container = bundle_.string("KelvoICloudContainer")) {
        return *container + "/" + bundle_.string("KelvoICloudEnvironment").value_or("Development");
    }
    return "legacy";
}

fs::path AccountGuard::base() const {
    return paths_.defaultStoreDirectory();
}

// The same hash as for a current account folder, but with the fixed scope "legacy", which is what
// cloudScope() gives when no container is prepared, remembered or configured.
fs::path AccountGuard::legacyAccountDirectory(const std::string& accountName) const {
    return base() / "Kelvo" / "Accounts" / accountNamespace("legacy/" + accountName);
}

std::optional<fs::path> AccountGuard::recoveryDirectory() const {
    const auto name = RecoveryStoreName::current(defaults_);
    if (!name) return std::nullopt;
    return DataController::recoveryDirectory(paths_, isPreview_) / (*name + ".local");
}

// While a recovery store is named its folder wins over the account's, so files beside the store
// are looked for next to the recovered data.
fs::path AccountGuard::localDirectory() const {
    if (auto recovery = recoveryDirectory()) return *recovery;
    const auto name = account();
    if (!name) return base() / "Kelvo";
    return base() / "Kelvo" / "Accounts" / accountNamespace(cloudScope() + "/" + *name);
}

fs::path AccountGuard::storeURL() const {
    const auto name = account();
    if (!name) return paths_.defaultStoreFile();
    // The account's own folder even while a recovery store is named: the store owner opens that
    // one instead, and this stays the account's.
    const fs::path folder = base() / "Kelvo" / "Accounts" / accountNamespace(cloudScope() + "/" + *name);
    // The generation picks the store folder: 0 gives store-0/default.store, 2 gives
    // store-2/default.store. Changing the number leads to another store and leaves the earlier one
    // where it is.
    const std::int64_t generation = defaults_.integer(std::string(AccountGuardKeys::generationPrefix) + accountNamespace(*name));
    return folder / ("store-" + std::to_string(generation)) / "default.store";
}

std::string AccountGuard::scopedKey(std::string_view key) const {
    const auto name = account();
    if (!name) return std::string(key);
    return std::string(key) + "-" + accountNamespace(*name);
}

// Compares with the stored original rather than account(), which would prefer the verified
// account. It stays unknown until reconcile() has seen an account, and also when no original is
// stored.
AccountGuard::PausedAccountState AccountGuard::pausedAccountState() const {
    if (!observedAccount_) return PausedAccountState::unknown;
    const auto original = storedText(defaults_, accountKey);
    if (!original) return PausedAccountState::unknown;
    return *original == *observedAccount_ ? PausedAccountState::same : PausedAccountState::different;
}

std::optional<std::string> AccountGuard::configuredContainerID() const {
    auto container = bundle_.string("KelvoICloudContainer");
    if (!container || container->empty()) return std::nullopt;
    return container;
}

AccountGuard::ReconcileResult AccountGuard::reconcile(const std::string& userRecordName) {
    observedAccount_ = userRecordName;
    const auto original = storedText(defaults_, accountKey);
    if (!original) {
        defaults_.set(accountKey, userRecordName);
        // Adopting an account does not lift a pause: a copy that is still marked paused goes on
        // counting as switched.
        switchDetected_ = defaults_.boolean(pausedKey);
        return ReconcileResult::adopted;
    }
    // The original account being back clears only the detected switch; the stored pause and
    // writesBlocked_ stay as they are.
    if (*original == userRecordName) {
        switchDetected_ = false;
        return ReconcileResult::same;
    }
    // The stored original is not overwritten, so pausedAccountState() can tell the two accounts
    // apart. The pause goes into the defaults as well as the member, so the next start is
    // read-only too.
    switchDetected_ = true;
    defaults_.set(pausedKey, true);
    writesBlocked_ = true;
    return ReconcileResult::switched;
}

void AccountGuard::verify(const std::string& userRecordName, const CloudSyncMode& mode) {
    verifiedAccount_ = userRecordName;
    // Set before cloudScope() is called below: the scope to remember comes from this mode's
    // container, and with the old mode the previous scope would be stored again.
    preparedMode_ = mode;
    defaults_.set(lastScopeKey, cloudScope());
}

// Asks in two steps, first the account's status and then, only if it is available, its record
// name. An error from either step goes to the answer unchanged and ends the request.
void AccountGuard::readCloudIdentity(const std::string& containerID, IdentityAnswer answer) {
    using Identity = AccountIdentityMonitor::Identity;
    cloud_.accountStatus(containerID, [this, containerID, answer](std::variant<CloudAccountStatus, CloudError> status) {
        if (auto* error = std::get_if<CloudError>(&status)) return answer(*error);
        switch (std::get<CloudAccountStatus>(status)) {
            case CloudAccountStatus::noAccount:
                return answer(Identity::noAccount());
            case CloudAccountStatus::available:
                return cloud_.userRecordName(containerID, [answer](std::variant<std::string, CloudError> record) {
                    if (auto* error = std::get_if<CloudError>(&record)) return answer(*error);
                    answer(Identity::account(std::get<std::string>(record)));
                });
            // Other statuses are kept apart from noAccount, so a state that cannot be determined
            // now is not reported as being signed out.
            default:
                return answer(Identity::unavailable());
        }
    });
}

// Gives no folder in the preview, beside a recovery store or without an account, since the
// preferences then belong to no account copy.
std::optional<fs::path> AccountGuard::scopedPreferencesFolder() const {
    if (isPreview_ || RecoveryStoreName::current(defaults_) || !account()) return std::nullopt;
    return localDirectory();
}

// Chooses one of three ways: a recovery store gets only its pending settings, a copy already
// prepared gets its preferences back, and a new one takes over older data. With generation 1 and
// no store-1 yet, the second way is taken, so the older days do not return to a copy meant to be
// empty.
void AccountGuard::prepareLocalNamespace() {
    if (isPreview_) return;
    if (auto recovery = recoveryDirectory()) {
        applyPendingSettings(*recovery);
        return;
    }
    const std::string accountName = account().value_or("");
    if (isPresent(storeURL()) || defaults_.integer(std::string(AccountGuardKeys::generationPrefix) + accountNamespace(accountName)) != 0) {
        // Prepared already, or restarted from empty on purpose: no legacy data, only its preferences.
        restoreScopedPreferences(false);
    } else {
        adoptLegacyData(accountName);
    }
    // Started last, when the defaults hold this account's preferences and no longer those left
    // from before. The recovery and preview ways return earlier and do not start it.
    preferencesWriter_.start();
}

// Brings older data into a new account folder, guided by the recorded owner. With no owner, or
// this copy as owner, it takes the root layout; with another owner, at most this account's own
// "legacy" folder.
void AccountGuard::adoptLegacyData(const std::string& accountName) {
    const fs::path folder = localDirectory();
    if (const std::error_code error = PrivateFolders::create(folder)) {
        throw fs::filesystem_error("cannot create the account folder", folder, error);
    }
    const std::string owner = cloudScope() + "/" + accountName;
    const auto recordedOwner = storedText(defaults_, legacyOwnerKey);
    if (recordedOwner && *recordedOwner != owner) {
        // The root layout went to another copy; only this account's own folder of the time before
        // a container was configured may still be brought over.
        const fs::path legacy = legacyAccountDirectory(accountName);
        const fs::path legacyStore = legacy / "store-0" / "default.store";
        // If "legacy/u1" is recorded and u1 now has the scope "c/Production", the old folder is
        // brought over and the owner becomes "c/Production/u1". If "c/Production/u2" is recorded,
        // u1 gets only its preferences.
        if (*recordedOwner == "legacy/" + accountName && isPresent(legacyStore)) {
            // The small files go before the store, because prepareLocalNamespace() takes a present
            // store as the sign that this work is done.
            LegacyItemCopy::folder(legacy / "Icons", folder / "Icons");
            LegacyItemCopy::file(legacy / "local-pin.json", folder / "local-pin.json");
            LegacyItemCopy::file(legacy / SyncedPreferences::fileName, folder / SyncedPreferences::fileName);
            services_.migrateClosedLegacyStore(legacyStore, storeURL());
            // Recorded only after the migration returned: if it throws, the old owner stands and
            // the next start comes to this branch again, unless a store is already in place.
            defaults_.set(legacyOwnerKey, owner);
        }
        // Reads the preferences file copied just above, if there was one; keys without a usable
        // value get their defaults.
        restoreScopedPreferences(false);
        return;
    }
    // Before anything is copied: the first account copy goes on with the global preferences.
    restoreScopedPreferences(true);
    const fs::path root = base() / "Kelvo";
    LegacyItemCopy::folder(root / "Icons", folder / "Icons");
    LegacyItemCopy::file(root / "local-pin.json", folder / "local-pin.json");
    // Without a root store no owner is recorded, so the root layout stays open to be claimed
    // later.
    if (isPresent(paths_.defaultStoreFile())) {
        services_.migrateClosedLegacyStore(paths_.defaultStoreFile(), storeURL());
        defaults_.set(legacyOwnerKey, owner);
    }
}

// Applies the settings once and then removes their file. A throw before the removal leaves the
// file in place, so the next start tries again.
void AccountGuard::applyPendingSettings(const fs::path& folder) {
    const fs::path file = folder / pendingSettingsName;
    if (!isPresent(file)) return;
    const RegularFile::Contents contents = RegularFile::read(file, pendingSettingsLimit);
    if (contents.error) throw fs::filesystem_error("cannot read the pending settings", file, contents.error);
    const json::Value document = json::parse(contents.bytes);
    if (!document.is_object()) {
        throw json::DecodingError(json::DecodingError::Kind::typeMismatch, "", "expected an object of texts");
    }
    std::map<std::string, std::string> settings;
    // Every member is read as text before anything is applied, so one of another type throws while
    // the defaults are still untouched.
    for (const auto& [key, member] : document.items()) settings.emplace(key, json::readString(member, key));
    services_.applySettings(settings, defaults_);
    fs::remove(file);
}

// Goes through the synced keys and takes the saved value if it is valid here. For a key missing
// from the saved file, `inheritLegacy` leaves the current value, while false writes the default,
// so the previous account's choice does not carry over.
void AccountGuard::restoreScopedPreferences(bool inheritLegacy) {
    if (!account()) return;
    const auto saved = SyncedPreferences::read(localDirectory());
    // Without a file of its own the first account copy keeps the global preferences as they are.
    if (!saved && inheritLegacy) return;
    for (const std::string_view key : SyncedPreferences::syncedKeys) {
        std::optional<std::string> value;
        if (saved) {
            if (const auto member = saved->find(key); member != saved->end()) {
                value = SyncedPreferences::validatedValue(key, DefaultsValue(member->second), services_.themeIDs);
            }
        }
        if (!value) {
            if (inheritLegacy) continue;
            value = SyncedPreferences::defaultValue(key);
        }
        const auto stored = defaults_.object(key);
        // An equal text is not written again; a stored value of another type does not match and is
        // replaced.
        if (stored && stored->as<std::string>() && *stored->as<std::string>() == *value) continue;
        defaults_.set(key, *value);
    }
}

}  // namespace kelvo
