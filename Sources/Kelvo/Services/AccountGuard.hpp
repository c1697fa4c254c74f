#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "Kelvo/Services/AccountIdentityMonitor.hpp"
#include "Kelvo/Services/CloudAccountAccess.hpp"
#include "Kelvo/Services/CloudSyncMode.hpp"
#include "Kelvo/Services/ScopedPreferencesWriter.hpp"
#include "Kelvo/Services/StoreNeighbours.hpp"
#include "Kelvo/Services/SyncedPreferences.hpp"
#include "KelvoPlatform/AppPaths.hpp"
#include "KelvoPlatform/BundleInfo.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {

// Ties the local copy of the days to one cloud account: what the copy knows of its account, and
// everything derived from it on each use, never cached: the cloud scope, the account folder, the
// store's location and the account-scoped keys. Below the folder of the default store, an account
// copy lives in Kelvo/Accounts/<SHA-256 of scope "/" record name>; without an account the files
// lie in Kelvo itself. Main thread only; lives for the whole process.
class AccountGuard : public AccountGuardAccess {
public:
    enum class PausedAccountState { unknown, same, different };
    enum class ReconcileResult { adopted, same, switched };

    // What preparing the local copy hands to other services.
    struct LocalCopyServices {
        // Copies a closed store into a new store at `to`; throws when it cannot.
        std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)> migrateClosedLegacyStore;
        // Applies backed-up settings (key -> text) to the defaults; throws when it cannot.
        std::function<void(const std::map<std::string, std::string>& settings, UserDefaults& defaults)> applySettings;
        SyncedPreferences::ThemeIDs themeIDs;
    };

    using IdentityAnswer = std::function<void(std::variant<AccountIdentityMonitor::Identity, CloudError>)>;

    AccountGuard(UserDefaults& defaults, const BundleInfo& bundle, AppPaths paths, bool isPreview,
                 CloudAccountAccess& cloud, LocalCopyServices services);
    AccountGuard(const AccountGuard&) = delete;
    AccountGuard& operator=(const AccountGuard&) = delete;

    static AccountGuard& shared();

    // The account hash: lower-case hexadecimal SHA-256 of the text's UTF-8 bytes.
    static std::string accountNamespace(std::string_view text);

    bool switchDetected() const { return switchDetected_; }
    bool requiresRestart() const { return requiresRestart_; }
    const std::optional<std::string>& identityCheckMessage() const { return identityCheckMessage_; }
    const std::optional<std::string>& observedAccount() const { return observedAccount_; }
    const std::optional<std::string>& verifiedAccount() const { return verifiedAccount_; }
    CloudSyncMode preparedMode() const override { return preparedMode_; }
    bool prepared() const { return prepared_; }
    std::optional<std::string> preparationError() const override { return preparationError_; }
    // Read-only copy; set from syncPausedByAccountSwitch when the guard is made, never cleared in a run.
    bool writesBlocked() const { return writesBlocked_; }
    std::uint64_t accountGeneration() const { return accountGeneration_; }
    const std::optional<std::string>& accountContainerID() const { return accountContainerID_; }

    // The verified account, else the stored original, else none.
    std::optional<std::string> account() const;
    // The prepared container and environment once verified, else the remembered scope, else the
    // bundle's container and environment, else "legacy".
    std::string cloudScope() const;
    std::filesystem::path localDirectory() const override;
    std::filesystem::path storeURL() const override;
    void requireWritableSession() const override;
    // The key followed by "-" and the hash of the record name while the copy has an account.
    std::string scopedKey(std::string_view key) const;
    PausedAccountState pausedAccountState() const;
    // The bundle's container when it is a text that is not empty.
    std::optional<std::string> configuredContainerID() const;

    // Records the observed account and compares it with the stored original, adopting it when
    // none is stored and pausing the copy when another one is.
    ReconcileResult reconcile(const std::string& userRecordName);
    // The account is confirmed as this copy's owner: the store opens in its folder with `mode`,
    // and the scope it settles is remembered.
    void verify(const std::string& userRecordName, const CloudSyncMode& mode);

    // Asks the cloud who is signed in to the container; answers once on the main thread, with the
    // cloud's error unchanged when a request fails.
    void readCloudIdentity(const std::string& containerID, IdentityAnswer answer);

    // Makes the account's folder ready before the store opens: applies a recovery store's pending
    // settings, brings older layouts into a new account copy once, and restores the account's own
    // preferences. Throws what the file system, decoding or the store migration threw.
    void prepareLocalNamespace();
    // Writes the account's saved preferences into the defaults; a value this computer cannot use
    // counts as missing: `inheritLegacy` keeps the current value, else the default takes its place.
    void restoreScopedPreferences(bool inheritLegacy);
    ScopedPreferencesWriter& preferencesWriter() { return preferencesWriter_; }

private:
    std::filesystem::path base() const;
    std::filesystem::path legacyAccountDirectory(const std::string& accountName) const;
    std::optional<std::filesystem::path> recoveryDirectory() const;
    std::optional<std::filesystem::path> scopedPreferencesFolder() const;
    void applyPendingSettings(const std::filesystem::path& folder);
    void adoptLegacyData(const std::string& accountName);

    UserDefaults& defaults_;
    BundleInfo bundle_;
    AppPaths paths_;
    bool isPreview_;
    CloudAccountAccess& cloud_;
    LocalCopyServices services_;
    ScopedPreferencesWriter preferencesWriter_;

    bool switchDetected_ = false;
    bool requiresRestart_ = false;
    std::optional<std::string> identityCheckMessage_;
    std::optional<std::string> observedAccount_;
    std::optional<std::string> verifiedAccount_;
    CloudSyncMode preparedMode_ = CloudSyncMode::disabled();
    bool prepared_ = false;
    std::optional<std::string> preparationError_;
    bool writesBlocked_ = false;
    std::uint64_t accountGeneration_ = 0;
    std::optional<std::string> accountContainerID_;
};

}  // namespace kelvo
