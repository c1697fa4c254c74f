// The actions of a copy paused by an account switch: re-check who is signed in, resume with the
// original account, or archive the copy and prepare an empty one for another account. Nothing here
// ever merges two accounts' data.

#include "Kelvo/Services/Account/AccountGuard.hpp"
#include "Kelvo/Services/Account/AccountGuardKeys.hpp"
#include "Kelvo/Services/Account/AccountGuardTexts.hpp"

namespace kelvo {
namespace {

using Identity = AccountIdentityMonitor::Identity;

constexpr std::string_view noContainerMessage = "此版本未配置 iCloud 同步。请使用支持 iCloud 的版本后重新核对账号；现有日子已保留。";
constexpr std::string_view noAccountMessage = "尚未登录 iCloud。请在系统设置中登录原账号后重新核对；现有日子已保留。";
constexpr std::string_view unavailableMessage = "暂时无法确认 iCloud 账号。请检查网络和系统 iCloud 状态后重试；同步保持暂停。";
constexpr std::string_view resumeFailedMessage = "账号尚未核对成功，同步保持暂停。请检查网络后重试。";
constexpr std::string_view resumeNotAllowed = "尚未确认当前为原账号，无法恢复同步。";
constexpr std::string_view resumeFailed = "无法确认当前仍为原账号，同步保持暂停。";
constexpr std::string_view newCopyNotAllowed = "请先重新核对账号。只有确认更换账号后，才能准备新副本；原账号请使用恢复同步。";
constexpr std::string_view archivedWithoutAccount = "账号身份尚未确认，完整归档已保留，请先检查账号。";

}  // namespace

// An empty reader selects the guard's own cloud read. That fallback captures `this`, so the guard
// must outlive it.
AccountGuard::IdentityReader AccountGuard::readerOrCloud(IdentityReader read) {
    if (read) return read;
    return [this](const std::string& containerID, IdentityAnswer answer) { readCloudIdentity(containerID, std::move(answer)); };
}

// Needs a stored pause and an observation that matches the original account. A running check or a
// due restart rules it out, since the observation may be about to change or can no longer be acted
// on.
bool AccountGuard::canResumeOriginalAccount() const {
    return defaults_.boolean(AccountGuardKeys::paused) && pausedAccountState() == PausedAccountState::same &&
           !identityMonitor_.isChecking() && !requiresRestart_;
}

bool AccountGuard::canPrepareNewAccount() const {
    return defaults_.boolean(AccountGuardKeys::paused) && pausedAccountState() == PausedAccountState::different &&
           !identityMonitor_.isChecking() && !requiresRestart_;
}

// Only observes: the pause stays stored whatever the answer, and the result decides which of
// canResumeOriginalAccount() and canPrepareNewAccount() can become true.
void AccountGuard::recheckPausedAccount(const std::optional<std::string>& containerID, IdentityReader read,
                                        std::function<void()> done) {
    auto finished = [done = std::move(done)] {
        if (done) done();
    };
    // A second call during a running check is answered at once and does not supersede that check.
    if (!defaults_.boolean(AccountGuardKeys::paused) || requiresRestart_ || identityMonitor_.isChecking()) return finished();
    // Cleared before the container test and the read, so a re-check that fails leaves no earlier
    // finding on which a resume or a new copy could rest.
    observedAccount_.reset();
    switchDetected_ = false;
    if (!containerID) {
        identityCheckMessage_ = std::string(noContainerMessage);
        return finished();
    }
    accountContainerID_ = containerID;
    const std::uint64_t generation = ++accountGeneration_;
    identityCheckMessage_ = std::string(AccountGuardTexts::checking);
    const std::optional<std::string> original = defaults_.string(AccountGuardKeys::account);
    // A reader error counts as an account that cannot be used now.
    auto seen = std::make_shared<Identity>(Identity::unavailable());
    auto reader = [reader = readerOrCloud(std::move(read)), container = *containerID, seen](AccountIdentityMonitor::ReadAnswer answer) {
        reader(container, [seen, answer](std::variant<Identity, CloudError> identity) {
            if (const auto* known = std::get_if<Identity>(&identity)) *seen = *known;
            answer(identity);
        });
    };
    // The Result only serves to drop a superseded answer. With "A" stored, both "B" and no account
    // give `changed`, yet they need different messages, so the switch below goes by the identity
    // itself.
    identityMonitor_.check(original, reader, [this, generation, seen, finished](AccountIdentityMonitor::Result result) {
        if (accountGeneration_ != generation || requiresRestart_ || result == AccountIdentityMonitor::Result::superseded) {
            return finished();
        }
        switch (seen->kind()) {
            case Identity::Kind::noAccount:
                identityCheckMessage_ = std::string(noAccountMessage);
                break;
            case Identity::Kind::unavailable:
                identityCheckMessage_ = std::string(unavailableMessage);
                break;
            case Identity::Kind::account:
                // Only a real account is reconciled with the stored one; the two other kinds leave
                // the observation empty and just explain why.
                reconcile(seen->recordName());
                identityCheckMessage_.reset();
                break;
        }
        finished();
    });
}

// Reads the identity once more instead of relying on the last re-check, because the user may have
// switched accounts since. Success does not start the sync in this run but asks for a restart.
void AccountGuard::resumeOriginalAccountSync(IdentityReader read, Outcome done) {
    const std::optional<std::string> original = defaults_.string(AccountGuardKeys::account);
    if (!canResumeOriginalAccount() || !original || !accountContainerID_) {
        return done(EventValidationError(resumeNotAllowed));
    }
    const std::uint64_t generation = ++accountGeneration_;
    auto reader = [reader = readerOrCloud(std::move(read)), container = *accountContainerID_](AccountIdentityMonitor::ReadAnswer answer) {
        reader(container, std::move(answer));
    };
    identityMonitor_.check(original, reader, [this, generation, done](AccountIdentityMonitor::Result result) {
        // All three must hold: no other flow took over, the original account is confirmed now, and
        // no restart became due while the read was running.
        if (accountGeneration_ == generation && result == AccountIdentityMonitor::Result::same && !requiresRestart_) {
            // Both entries are written before the restart is requested. A remaining pause would
            // stop adoptAccount() before verify(), and a stored false for the user's choice would
            // make CloudSyncMode::current() return disabled.
            defaults_.removeObject(AccountGuardKeys::paused);
            defaults_.set(AccountGuardKeys::userEnabled, true);
            restartForSyncPreferenceChange();
            return done(std::nullopt);
        }
        observedAccount_.reset();
        switchDetected_ = false;
        identityCheckMessage_ = std::string(resumeFailedMessage);
        // A proven change goes through the full transition, which also suspends the reminders and
        // asks for termination; an unknown result just leaves the pause in place.
        if (result == AccountIdentityMonitor::Result::changed) accountDidChange();
        done(EventValidationError(resumeFailed));
    });
}

// Archives the copy and marks the restart as due, but does not request termination itself. Outside
// the preview it requires a different account to have been observed.
std::filesystem::path AccountGuard::archiveLocalCopy(ModelContext* context, Date now, const std::filesystem::path& storeDir) {
    if (!isPreview_ && !canPrepareNewAccount()) throw EventValidationError(newCopyNotAllowed);
    if (!archiveWriter_) throw std::runtime_error("no archive writer");
    // Written before any flag or default changes, so a writer that throws leaves the guard's state
    // as it was.
    const std::filesystem::path archive = archiveWriter_(context, storeDir, now);
    if (!isPreview_) {
        if (!observedAccount_) throw EventValidationError(archivedWithoutAccount);
        // The counter belongs to the observed account's namespace: a stored 2 becomes 3, and other
        // accounts' counters are untouched.
        const std::string generationKey = std::string(AccountGuardKeys::generationPrefix) + accountNamespace(*observedAccount_);
        defaults_.set(generationKey, defaults_.integer(generationKey) + 1);
        // Tells adoptAccount() at the next launch to take the signed-in account as the original
        // and to lift the pause set below.
        defaults_.set(AccountGuardKeys::adoptAfterRestart, true);
    }
    // From here on the old copy refuses writes, which would otherwise be absent from the archive
    // just made.
    writesBlocked_ = true;
    requiresRestart_ = true;
    defaults_.set(AccountGuardKeys::paused, true);
    return archive;
}

}  // namespace kelvo
