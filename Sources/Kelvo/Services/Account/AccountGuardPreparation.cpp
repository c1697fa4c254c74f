// The account guard's start-up preparation: once per process, before the store opens.

#include <exception>
#include <filesystem>

#include "Kelvo/Services/Account/AccountGuard.hpp"
#include "Kelvo/Services/Account/AccountGuardKeys.hpp"
#include "Kelvo/Services/Account/AccountGuardTexts.hpp"
#include "Kelvo/Services/Store/RecoveryStoreName.hpp"
#include "KelvoFiles/PrivateFolders.hpp"

namespace kelvo {

void AccountGuard::prepare(const CloudSyncMode& mode, std::function<void()> done) {
    auto finished = [done = std::move(done)] {
        if (done) done();
    };
    if (prepared_) return finished();
    prepared_ = true;
    const std::uint64_t generation = accountGeneration_;
    auto finish = [this, generation, finished] {
        finishPreparation(generation);
        finished();
    };
    if (mode.isDisabled()) return finish();
    const std::string container = *mode.containerID();
    accountContainerID_ = container;
    if (!observingAccountChanges_) {
        observingAccountChanges_ = true;
        cloud_.observeAccountChanges([this] { accountChangeReported(); });
    }
    cloud_.accountStatus(container, [this, container, mode, generation, finish](std::variant<CloudAccountStatus, CloudError> status) {
        if (std::holds_alternative<CloudError>(status)) {
            preparedMode_ = CloudSyncMode::disabled();
            return finish();
        }
        if (std::get<CloudAccountStatus>(status) != CloudAccountStatus::available) return finish();
        cloud_.userRecordName(container, [this, mode, generation, finish](std::variant<std::string, CloudError> record) {
            if (std::holds_alternative<CloudError>(record)) {
                preparedMode_ = CloudSyncMode::disabled();
                return finish();
            }
            // An account check or an offline opening took over meanwhile.
            if (accountGeneration_ == generation && !requiresRestart_) adoptAccount(std::get<std::string>(record), mode);
            finish();
        });
    });
}

void AccountGuard::adoptAccount(const std::string& recordName, const CloudSyncMode& mode) {
    if (defaults_.boolean(AccountGuardKeys::adoptAfterRestart)) {
        // A new copy was prepared for the account signed in now: it becomes the original, and the
        // pause of the old copy does not carry over to it.
        defaults_.set(AccountGuardKeys::account, recordName);
        defaults_.removeObject(AccountGuardKeys::paused);
        defaults_.removeObject(AccountGuardKeys::adoptAfterRestart);
        writesBlocked_ = false;
    }
    if (reconcile(recordName) == ReconcileResult::switched) return;
    // Paused even though the account matches: the user resumes it in the settings.
    if (defaults_.boolean(AccountGuardKeys::paused)) return;
    verify(recordName, mode);
}

void AccountGuard::finishPreparation(std::uint64_t generation) {
    if (accountGeneration_ != generation) return;
    try {
        prepareLocalCopy();
    } catch (const std::exception& error) {
        preparationError_ = std::string(AccountGuardTexts::preparationFailure) + error.what();
        preparedMode_ = CloudSyncMode::disabled();
    }
}

void AccountGuard::prepareLocalCopy() {
    prepareLocalNamespace();
    // The preview keeps its days in memory, and a recovery store lies in its own folder.
    if (isPreview_ || RecoveryStoreName::current(defaults_)) return;
    const std::filesystem::path folder = storeURL().parent_path();
    if (const std::error_code error = PrivateFolders::create(folder)) {
        throw std::filesystem::filesystem_error("cannot create the store folder", folder, error);
    }
}

void AccountGuard::accountChangeReported() {
    // Before the gate opens the preparation's own reads settle the account, and a check now would
    // open the store early or take a first adoption for a switch: one check runs once it opens.
    if (!gateOpen_) {
        accountChangeHeld_ = true;
        return;
    }
    verifyAccountChangeNotification({});
}

void AccountGuard::startUpGateOpened() {
    if (gateOpen_) return;
    gateOpen_ = true;
    if (!accountChangeHeld_) return;
    accountChangeHeld_ = false;
    verifyAccountChangeNotification({});
}

}  // namespace kelvo
