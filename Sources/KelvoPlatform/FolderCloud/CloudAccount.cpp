/*
 * Answers account questions from the signed-in state and reports when that state changes. Each
 * question reads the state afresh, fixes it for that answer and hands the reply to the scheduler,
 * with the delay the state asks for. Separately, a watch on the file and its folder leads to
 * compareWithLastSeen(), which emits accountChanged() when the account or status differs from the
 * last one seen.
 */
#include "KelvoPlatform/FolderCloud/CloudAccount.hpp"

#include "KelvoCore/Support/Digest.hpp"
#include "KelvoPlatform/FolderCloud/CloudNames.hpp"

namespace kelvo {
namespace {

// What the account reads as while the shared root cannot be trusted.
SignedInState effectiveState(const FolderCloudConfiguration& configuration) {
    SignedInState state = SignedInState::read(configuration);
    // prepareRoot() gives a value on failure. It is called only for an available account, so the
    // other statuses pass through without touching the root.
    if (state.status == CloudAccountStatus::available && configuration.prepareRoot()) {
        state.status = CloudAccountStatus::couldNotDetermine;
    }
    return state;
}

}  // namespace

// lastSeen_ is filled before the watch is made, so the state found at start is the baseline and is
// not announced as a change.
CloudAccount::CloudAccount(FolderCloudConfiguration configuration, Scheduler& scheduler, QObject* parent)
    : QObject(parent), configuration_(std::move(configuration)), scheduler_(scheduler),
      lastSeen_(SignedInState::read(configuration_)) {
    watch_ = std::make_unique<FolderWatch>(scheduler_, safetyPoll, [this] { compareWithLastSeen(); });
    watchSignedInFile();
}

CloudAccount::~CloudAccount() { *alive_ = false; }

void CloudAccount::accountStatus(const std::string& containerID, StatusHandler handler) {
    // Taken at the time of the call: a change during the delay does not alter this answer.
    const SignedInState state = effectiveState(configuration_);
    answerLater(state, [state, containerID, handler = std::move(handler)] {
        // Checked ahead of the state's fault, so a bad container name gives badContainer whatever
        // the state says.
        if (!CloudNames::isPlainName(containerID)) {
            return handler(CloudAccountStatus::couldNotDetermine, CloudError::cloudKit(CloudError::badContainer));
        }
        if (auto fault = state.fault("accountStatus")) return handler(CloudAccountStatus::couldNotDetermine, fault);
        handler(state.status, std::nullopt);
    });
}

void CloudAccount::userRecordID(const std::string& containerID, RecordIDHandler handler) {
    const SignedInState state = effectiveState(configuration_);
    answerLater(state, [state, containerID, handler = std::move(handler)] {
        if (!CloudNames::isPlainName(containerID)) {
            return handler(std::nullopt, CloudError::cloudKit(CloudError::badContainer));
        }
        if (auto fault = state.fault("userRecordID")) return handler(std::nullopt, fault);
        const auto account = state.activeAccount();
        // Being signed out is an error here, while accountStatus() reports it as a plain status.
        if (!account) return handler(std::nullopt, CloudError::cloudKit(CloudError::notAuthenticated));
        handler(userRecordName(*account), std::nullopt);
    });
}

std::string CloudAccount::userRecordName(const std::string& account) {
    // The name depends on the account alone, so the same account gets the same one on every
    // computer: "_" and the first 32 hex digits of its digest, 33 characters.
    return "_" + sha256Hex(account).substr(0, 32);
}

// The weak pointer expires with this object, so an answer still queued then is dropped and its
// handler never called.
void CloudAccount::answerLater(const SignedInState& state, std::function<void()> answer) {
    auto guarded = [alive = std::weak_ptr<bool>(alive_), answer = std::move(answer)] {
        if (alive.lock()) answer();
    };
    if (state.delayMs > 0) {
        scheduler_.postAfter(std::chrono::milliseconds(state.delayMs), std::move(guarded));
    } else {
        scheduler_.post(std::move(guarded));
    }
}

void CloudAccount::compareWithLastSeen() {
    // Renewed ahead of the read, so a change that lands after the read falls under the new watch.
    watchSignedInFile();
    // The plain state is compared, not effectiveState(): trouble with the shared root changes
    // answers but emits nothing.
    const SignedInState now = SignedInState::read(configuration_);
    const bool changed = now.account != lastSeen_.account || now.status != lastSeen_.status;
    // Stored before the signal, so a slot that leads back here does not announce the same change
    // again. A new delay or fault alone is stored silently.
    lastSeen_ = now;
    if (changed) emit accountChanged();
}

// The folder sees the file written by a rename, the file itself a rewrite in place.
void CloudAccount::watchSignedInFile() {
    watch_->watch({configuration_.computerFolder, configuration_.signedInFile()});
}

}  // namespace kelvo
