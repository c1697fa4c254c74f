// The account guard while the application runs: the re-check after an account change, the write
// guard, and the ways a run ends in a known state.

#include <exception>

#include "Kelvo/Services/Account/AccountGuard.hpp"
#include "Kelvo/Services/Account/AccountGuardKeys.hpp"
#include "Kelvo/Services/Account/AccountGuardTexts.hpp"

namespace kelvo {
namespace {

constexpr std::string_view unknownMessage = "暂时无法确认 iCloud 账号，已暂停同步和修改。请检查网络后重试。";
constexpr std::string_view checkingRefusal = "正在核对 iCloud 账号，暂时无法保存。请稍后重试。";
constexpr std::string_view readOnlyRefusal = "账号状态已变化，当前副本已保护为只读。请完全退出后重新打开Kelvo。";

void call(const std::function<void()>& action) {
    if (action) action();
}

void call(const std::function<void(const CloudSyncMode&)>& action, const CloudSyncMode& mode) {
    if (action) action(mode);
}

}  // namespace

// The preview is never refused here, whatever the flags say. For other runs, a pending or
// unresolved check gives the passing refusal, while a due restart or blocked writes give the
// read-only one, which no later check in this file lifts.
void AccountGuard::requireWritableSession() const {
    // A due restart outranks a pending check: its sentence tells the user what to do.
    if (!isPreview_ && identityMonitor_.blocksWrites() && !requiresRestart_) throw EventValidationError(checkingRefusal);
    if (isPreview_) return;
    if (writesBlocked_ || requiresRestart_) throw EventValidationError(readOnlyRefusal);
}

void AccountGuard::stopSyncServices() {
    call(transitionServices_.stopPreferencesSync);
    call(transitionServices_.stopConflictCenter);
    call(transitionServices_.stopSyncStatus);
}

// Stops the services, reads the signed-in identity through the monitor and compares it with the
// stored account. The services start again only when the result allows it, and `done` is called
// after a superseded result too.
void AccountGuard::verifyAccountChangeNotification(std::function<void()> done) {
    auto finished = [done = std::move(done)] { call(done); };
    if (requiresRestart_ || !accountContainerID_) return finished();
    // The number marks this run. If it is 5 and openOffline() raises the counter to 6 before the
    // answer arrives, the callback sees the difference and leaves messages, services and flags
    // alone.
    const std::uint64_t generation = ++accountGeneration_;
    identityCheckMessage_ = std::string(AccountGuardTexts::checking);
    // Stopped before the read, so that nothing syncs under an account that is not yet confirmed.
    stopSyncServices();
    const std::optional<std::string> expected = account();
    // The monitor answers with a Result only, and `changed` covers both a first sign-in and a
    // switch, so the identity is kept here to tell them apart. It is shared because the answer may
    // come after this method has returned, and it stays empty when the read fails.
    auto seen = std::make_shared<std::optional<AccountIdentityMonitor::Identity>>();
    const std::string container = *accountContainerID_;
    auto read = [this, container, seen](AccountIdentityMonitor::ReadAnswer answer) {
        readCloudIdentity(container, [seen, answer](std::variant<AccountIdentityMonitor::Identity, CloudError> identity) {
            if (const auto* known = std::get_if<AccountIdentityMonitor::Identity>(&identity)) *seen = *known;
            answer(identity);
        });
    };
    identityMonitor_.check(expected, read, [this, generation, expected, seen, finished](AccountIdentityMonitor::Result result) {
        // A newer re-check, an offline opening or an account change took over.
        if (accountGeneration_ != generation || requiresRestart_) return finished();
        switch (result) {
            case AccountIdentityMonitor::Result::same:
                resumeServicesAfterCheck();
                break;
            case AccountIdentityMonitor::Result::changed:
                // With no stored account and "A" signed in, this branch is taken. With "A" stored
                // and "B" or nobody signed in, the copy is paused below.
                if (!expected && *seen && (*seen)->kind() == AccountIdentityMonitor::Identity::Kind::account) {
                    // A first sign-in, not a switch: this copy had no account to protect. The next
                    // launch adopts the account and brings this copy into its folder.
                    identityMonitor_.allowWrites();
                    resumeServicesAfterCheck();
                    break;
                }
                identityCheckMessage_.reset();
                accountDidChange();
                break;
            // Services stay stopped and the monitor goes on blocking writes until
            // retryAccountVerificationIfNeeded() or another report starts a new check.
            case AccountIdentityMonitor::Result::unknown:
                identityCheckMessage_ = std::string(unknownMessage);
                break;
            case AccountIdentityMonitor::Result::superseded:
                break;
        }
        finished();
    });
}

void AccountGuard::resumeServicesAfterCheck() {
    identityCheckMessage_.reset();
    // The services follow the mode the store was really opened with, not preparedMode_. Without a
    // source for it they are started as disabled.
    const CloudSyncMode mode =
        transitionServices_.storeSyncMode ? transitionServices_.storeSyncMode() : CloudSyncMode::disabled();
    call(transitionServices_.startPreferencesSync, mode);
    call(transitionServices_.startConflictCenter, mode);
    call(transitionServices_.startSyncStatus, mode);
    call(transitionServices_.rescheduleReminders);
}

// Blocked writes with no check running is the state an unknown result leaves. A check still in
// flight is not started again, and in that case `done` does not wait for it.
void AccountGuard::retryAccountVerificationIfNeeded(std::function<void()> done) {
    if (identityMonitor_.blocksWrites() && !identityMonitor_.isChecking() && !requiresRestart_) {
        return verifyAccountChangeNotification(std::move(done));
    }
    call(done);
}

// Raising the generation voids answers still on their way, so a late one cannot restart the
// services or adopt an account.
void AccountGuard::accountDidChange() {
    ++accountGeneration_;
    preparedMode_ = CloudSyncMode::disabled();
    requiresRestart_ = true;
    writesBlocked_ = true;
    // Stored, unlike the flags above, so the next launch still finds the copy paused and
    // adoptAccount() does not go on to verify it.
    defaults_.set(AccountGuardKeys::paused, true);
    stopSyncServices();
    call(transitionServices_.suspendRemindersForAccountTransition);
    // The quit decision honours the request because a restart is now due.
    if (!isPreview_ && terminator_) terminator_->requestTermination();
}

// The raised generation makes a preparation still in flight skip both adoptAccount() and its own
// prepareLocalCopy(), which is why the copy is prepared here. A failure is kept as text instead of
// being thrown to the caller.
void AccountGuard::openOffline() {
    ++accountGeneration_;
    preparedMode_ = CloudSyncMode::disabled();
    verifiedAccount_.reset();
    try {
        prepareLocalCopy();
    } catch (const std::exception& error) {
        preparationError_ = std::string(AccountGuardTexts::preparationFailure) + error.what();
    }
}

// Leaves the stored pause untouched, because resumeOriginalAccountSync() has just removed it and
// the next launch must not find it again. The flags come before the termination request, since the
// quit decision depends on a restart being due.
void AccountGuard::restartForSyncPreferenceChange() {
    requiresRestart_ = true;
    writesBlocked_ = true;
    call(transitionServices_.stopPreferencesSync);
    call(transitionServices_.stopSyncStatus);
    call(transitionServices_.stopConflictCenter);
    if (!isPreview_ && terminator_) terminator_->requestTermination();
}

}  // namespace kelvo
