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

#include "Kelvo/Services/Account/AccountIdentityMonitor.hpp"
#include "Kelvo/Services/Account/AccountTransitionServices.hpp"
#include "Kelvo/Services/Account/CloudAccountAccess.hpp"
#include "Kelvo/Services/Account/CloudSyncMode.hpp"
#include "Kelvo/Services/Shell/ApplicationTerminator.hpp"
#include "Kelvo/Services/Store/StoreNeighbours.hpp"
#include "Kelvo/Services/Sync/ScopedPreferencesWriter.hpp"
#include "Kelvo/Services/Sync/SyncedPreferences.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoPlatform/AppPaths.hpp"
#include "KelvoPlatform/BundleInfo.hpp"
#include "KelvoPlatform/ModelStore/ModelContext.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {

// Ties the local copy of the days to one cloud account: what the copy knows of its account, and
// everything derived from it on each use, never cached: the cloud scope, the account folder, the
// store's location and the account-scoped keys. Below the folder of the default store, an account
// copy lives in Kelvo/Accounts/<SHA-256 of scope "/" record name>; without an account the files
// lie in Kelvo itself. It also settles the account once before the store opens, re-checks it when
// the cloud reports a change, guards every write, and carries the actions of a copy paused by an
// account switch. Waits are callbacks on the main thread; `accountGeneration` and the monitor's
// generation make work that was overtaken drop its result. Main thread only; lives for the whole
// process.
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

    // Beside a recovery store: the backup's settings, applied at the next start.
    static constexpr std::string_view pendingSettingsFileName = "pending-settings.json";

    using IdentityAnswer = std::function<void(std::variant<AccountIdentityMonitor::Identity, CloudError>)>;
    // Reads who is signed in to a container; readCloudIdentity when none is given.
    using IdentityReader = std::function<void(const std::string& containerID, IdentityAnswer answer)>;
    // Writes a full archive of the store (of `context`, else the store owner's main context) into
    // `folder`; gives the archive's own folder and throws when it cannot.
    using ArchiveWriter =
        std::function<std::filesystem::path(ModelContext* context, const std::filesystem::path& folder, Date now)>;
    // Empty when the action went through, else the refusal the user reads.
    using Outcome = std::function<void(std::optional<EventValidationError> refusal)>;

    AccountGuard(UserDefaults& defaults, const BundleInfo& bundle, AppPaths paths, bool isPreview,
                 CloudAccountAccess& cloud, LocalCopyServices services);
    AccountGuard(const AccountGuard&) = delete;
    AccountGuard& operator=(const AccountGuard&) = delete;

    static AccountGuard& shared();

    // Filled in by the application once its services exist.
    void setTransitionServices(AccountTransitionServices services) { transitionServices_ = std::move(services); }
    void setTerminator(ApplicationTerminator* terminator) { terminator_ = terminator; }
    void setArchiveWriter(ArchiveWriter writer) { archiveWriter_ = std::move(writer); }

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
    // Read-only copy; set from syncPausedByAccountSwitch when the guard is made. Cleared only before
    // the store opens, when the preparation adopts the account a new copy was made for.
    bool writesBlocked() const { return writesBlocked_; }
    std::uint64_t accountGeneration() const { return accountGeneration_; }
    const std::optional<std::string>& accountContainerID() const { return accountContainerID_; }
    const AccountIdentityMonitor& identityMonitor() const { return identityMonitor_; }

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

    // The once-per-process preparation: asks the cloud for the signed-in account, adopts or
    // compares it, then prepares the local folder. A later call only calls `done`.
    void prepare(const CloudSyncMode& mode, std::function<void()> done);
    // The start-up gate is open: an account change reported before it is checked now, once.
    void startUpGateOpened();
    // Checks the account again while a failed check still blocks writes.
    void retryAccountVerificationIfNeeded(std::function<void()> done = {});
    // Another account for good: the copy is paused and read-only, the services stop and the
    // application is asked to end its run (not in the preview).
    void accountDidChange();
    // Opens the copy unsynced without waiting for the account.
    void openOffline();
    // The sync switch changed: the copy becomes read-only and the application ends its run (not in
    // the preview); the next launch reads the new switch.
    void restartForSyncPreferenceChange();

    // The actions of a paused copy.
    bool canResumeOriginalAccount() const;
    bool canPrepareNewAccount() const;
    void recheckPausedAccount(const std::optional<std::string>& containerID, IdentityReader read,
                              std::function<void()> done = {});
    void resumeOriginalAccountSync(IdentityReader read, Outcome done);
    // Archives the copy into `storeDir` and prepares an empty copy of the observed account for the
    // next launch; gives the archive's folder. Throws EventValidationError when not allowed now,
    // or what the archive writer threw.
    std::filesystem::path archiveLocalCopy(ModelContext* context, Date now, const std::filesystem::path& storeDir);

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
    void finishPreparation(std::uint64_t generation);
    // prepareLocalNamespace, then the folder the store file will be made in.
    void prepareLocalCopy();
    void adoptAccount(const std::string& recordName, const CloudSyncMode& mode);
    void accountChangeReported();
    void verifyAccountChangeNotification(std::function<void()> done);
    void resumeServicesAfterCheck();
    void stopSyncServices();
    IdentityReader readerOrCloud(IdentityReader read);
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
    AccountIdentityMonitor identityMonitor_;
    bool observingAccountChanges_ = false;
    bool gateOpen_ = false;
    bool accountChangeHeld_ = false;
    AccountTransitionServices transitionServices_;
    ApplicationTerminator* terminator_ = nullptr;
    ArchiveWriter archiveWriter_;
};

}  // namespace kelvo
