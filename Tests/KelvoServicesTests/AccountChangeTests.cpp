/*
 * Drives the account guard with a simulated cloud and checks which transitions it requests, in
 * which order, and whether it lets writes through. Running brings a guard to a settled state on
 * account _a; a test then reports a change, and may hold back the cloud's answers to observe the
 * guard while a check is open. The same account resumes the services, an unclear answer keeps
 * writes blocked until a retry, and a different or missing account ends the run.
 */
#include <gtest/gtest.h>

#include "AccountTestSupport.hpp"

namespace kelvo {
namespace {

using testing::cloudBundle;
using testing::GuardFixture;
using testing::RecordingTransitions;
using Calls = std::vector<std::string>;

const std::string container = "iCloud.com.kelvo.app";
const CloudSyncMode synced = CloudSyncMode::privateDatabase(container);
// The first refusal is temporary and asks the user to try again shortly. The second says the copy
// is now read-only and that the app must be quit and reopened.
const char* const checkingRefusal = "正在核对 iCloud 账号，暂时无法保存。请稍后重试。";
const char* const readOnlyRefusal = "账号状态已变化，当前副本已保护为只读。请完全退出后重新打开Kelvo。";
const char* const checkingMessage = "正在核对 iCloud 账号…";
const char* const unknownMessage = "暂时无法确认 iCloud 账号，已暂停同步和修改。请检查网络后重试。";

// Returns the text of the refusal, or nullopt when writing is allowed. Only EventValidationError
// is caught, so an exception of another type fails the test.
std::optional<std::string> refusal(const AccountGuard& guard) {
    try {
        guard.requireWritableSession();
        return std::nullopt;
    } catch (const EventValidationError& error) {
        return error.message();
    }
}

// A guard prepared and running on account _a with sync on; the store opened synced.
struct Running {
    // Declared first so that it is destroyed last and outlives the guard made from it.
    GuardFixture fixture;
    std::unique_ptr<AccountGuard> guard;
    RecordingTransitions transitions;

    explicit Running(bool isPreview = false, bool paused = false) {
        // The flag is stored before the guard exists, as an earlier run would have left it.
        if (paused) fixture.defaults.set("syncPausedByAccountSwitch", true);
        guard = fixture.makeGuard(cloudBundle(container, std::nullopt), isPreview);
        transitions.attach(*guard);
        transitions.storeMode = synced;
        fixture.cloud.signIn("_a");
        guard->prepare(synced, {});
        guard->startUpGateOpened();
        // The calls made during start-up are dropped, so tests compare only what follows.
        transitions.calls.clear();
    }
    // The cloud reports a change and the check reads `identity`.
    void change(const std::variant<std::string, CloudAccountStatus, CloudError>& identity) {
        // A name signs that account in, while a status or an error becomes the cloud's answer to
        // the check.
        if (const auto* name = std::get_if<std::string>(&identity)) fixture.cloud.signIn(*name);
        else if (const auto* status = std::get_if<CloudAccountStatus>(&identity)) fixture.cloud.status = *status;
        else fixture.cloud.status = std::get<CloudError>(identity);
        fixture.cloud.reportAccountChange();
    }
};

TEST(AccountChangeTests, TheWriteGuardRefusesWhileACheckIsPendingAndForGoodOnceARestartIsDue) {
    struct Case {
        const char* name;
        bool isPreview;
        bool paused;
        bool checking;
        bool restart;
        std::optional<std::string> refusal;
    };
    // The rows fix the precedence. A due restart outranks a pending check, a pending check
    // outranks the paused copy, and the preview is never refused, even with all three set.
    const std::vector<Case> cases{
        {"nothing pending", false, false, false, false, std::nullopt},
        {"a check pending", false, false, true, false, checkingRefusal},
        {"a check pending and a restart due", false, false, true, true, readOnlyRefusal},
        {"a restart due", false, false, false, true, readOnlyRefusal},
        {"a paused copy", false, true, false, false, readOnlyRefusal},
        {"a paused copy being checked", false, true, true, false, checkingRefusal},
        {"the preview, whatever is pending", true, true, true, true, std::nullopt},
    };
    for (const Case& state : cases) {
        SCOPED_TRACE(state.name);
        Running running(state.isPreview, state.paused);
        if (state.checking) {
            // Holding has to start before the report, or the check would finish at once and
            // nothing would be pending.
            running.fixture.cloud.holding = true;
            running.change(std::string("_a"));
        }
        if (state.restart) running.guard->restartForSyncPreferenceChange();
        EXPECT_EQ(refusal(*running.guard), state.refusal);
    }
}

TEST(AccountChangeTests, TheSameAccountResumesTheServicesWithTheStoresMode) {
    Running running;
    running.fixture.cloud.holding = true;
    running.change(std::string("_a"));
    EXPECT_EQ(running.guard->identityCheckMessage(), checkingMessage);
    EXPECT_EQ(refusal(*running.guard), checkingRefusal);
    running.fixture.cloud.releaseAll();
    // The services stop first, and the store is asked for its mode before they start again on its
    // container.
    EXPECT_EQ(running.transitions.calls,
              (Calls{"stopPreferences", "stopConflicts", "stopStatus", "storeMode", "startPreferences:" + container,
                     "startConflicts:" + container, "startStatus:" + container, "reschedule"}));
    EXPECT_EQ(running.guard->identityCheckMessage(), std::nullopt);
    EXPECT_EQ(refusal(*running.guard), std::nullopt);
}

TEST(AccountChangeTests, AnotherAccountOrNoneWhereOneWasVerifiedPausesTheCopyAndEndsTheRun) {
    for (const auto& identity : {std::variant<std::string, CloudAccountStatus, CloudError>(std::string("_b")),
                                 std::variant<std::string, CloudAccountStatus, CloudError>(CloudAccountStatus::noAccount)}) {
        SCOPED_TRACE(identity.index());
        Running running;
        const auto generation = running.guard->accountGeneration();
        running.change(identity);
        // The three stops appear twice here, but once when the same account returns: the verdict
        // stops the services again before it suspends reminders and terminates.
        EXPECT_EQ(running.transitions.calls, (Calls{"stopPreferences", "stopConflicts", "stopStatus", "stopPreferences",
                                                    "stopConflicts", "stopStatus", "suspendReminders", "terminate"}));
        EXPECT_TRUE(running.guard->requiresRestart());
        EXPECT_TRUE(running.guard->writesBlocked());
        // This is the key that Running sets for a paused copy, so the protection carries over to
        // the next launch.
        EXPECT_TRUE(running.fixture.defaults.boolean("syncPausedByAccountSwitch"));
        EXPECT_EQ(running.guard->preparedMode(), CloudSyncMode::disabled());
        EXPECT_EQ(running.guard->identityCheckMessage(), std::nullopt);
        EXPECT_EQ(running.guard->accountGeneration(), generation + 2);
        EXPECT_EQ(refusal(*running.guard), readOnlyRefusal);
        // Once a restart is due, later reports change nothing.
        running.change(std::string("_a"));
        EXPECT_EQ(running.transitions.terminations, 1);
    }
}

TEST(AccountChangeTests, AnUnknownAccountKeepsWritesBlockedUntilARetryConfirmsIt) {
    Running running;
    // A network failure says nothing about who is signed in, so the guard neither resumes nor
    // terminates. The check itself is over, which means the block on writes does not depend on one
    // being open.
    running.change(CloudError::cloudKit(CloudError::networkFailure));
    EXPECT_EQ(running.guard->identityCheckMessage(), unknownMessage);
    EXPECT_EQ(refusal(*running.guard), checkingRefusal);
    EXPECT_FALSE(running.guard->identityMonitor().isChecking());
    EXPECT_EQ(running.transitions.count("storeMode"), 0);

    // A retry that gets another unclear answer leaves the state as it was.
    running.fixture.cloud.status = CloudAccountStatus::temporarilyUnavailable;
    running.guard->retryAccountVerificationIfNeeded();
    EXPECT_EQ(running.guard->identityCheckMessage(), unknownMessage);

    running.fixture.cloud.signIn("_a");
    running.fixture.cloud.holding = true;
    // The count is taken with answers on hold, so the first retry stays open and the second must
    // join it instead of asking again. That gives one more question, not two.
    const std::size_t asked = running.fixture.cloud.askedContainers.size();
    running.guard->retryAccountVerificationIfNeeded();
    running.guard->retryAccountVerificationIfNeeded();
    EXPECT_EQ(running.fixture.cloud.askedContainers.size(), asked + 1);
    running.fixture.cloud.releaseAll();
    EXPECT_EQ(refusal(*running.guard), std::nullopt);
    EXPECT_EQ(running.guard->identityCheckMessage(), std::nullopt);
    EXPECT_EQ(running.transitions.count("storeMode"), 1);
    // Nothing left to retry.
    running.guard->retryAccountVerificationIfNeeded();
    EXPECT_EQ(running.fixture.cloud.askedContainers.size(), asked + 2);
}

TEST(AccountChangeTests, OfTwoQuickReportsOnlyTheSecondChecksOutcomeCounts) {
    for (const char* second : {"_a", "_b"}) {
        SCOPED_TRACE(second);
        Running running;
        running.fixture.cloud.holding = true;
        // Both checks are open when the answers are released. If the first still counted, the
        // services would start twice for _a, or start before the run ends for _b.
        running.change(std::string("_a"));
        running.change(std::string(second));
        running.fixture.cloud.releaseAll();
        const bool same = std::string(second) == "_a";
        EXPECT_EQ(running.transitions.count("startPreferences:" + container), same ? 1 : 0);
        EXPECT_EQ(running.transitions.terminations, same ? 0 : 1);
        EXPECT_EQ(running.guard->requiresRestart(), !same);
    }
}

TEST(AccountChangeTests, ThePreviewSetsTheFlagsOfARestartButNeverEndsTheRun) {
    Running running(true);
    // Both routes to a restart are taken in the preview. The flags go up as usual, yet no
    // termination is requested and requireWritableSession still passes although writesBlocked is
    // true.
    running.guard->accountDidChange();
    running.guard->restartForSyncPreferenceChange();
    EXPECT_TRUE(running.guard->requiresRestart());
    EXPECT_TRUE(running.guard->writesBlocked());
    EXPECT_EQ(running.transitions.terminations, 0);
    EXPECT_EQ(refusal(*running.guard), std::nullopt);

    Running release;
    release.guard->restartForSyncPreferenceChange();
    // A restart for a changed preference stops status before conflicts, unlike an account change,
    // and does not suspend reminders.
    EXPECT_EQ(release.transitions.calls, (Calls{"stopPreferences", "stopStatus", "stopConflicts", "terminate"}));
}

TEST(AccountChangeTests, AFailedOfflineOpeningLeavesItsErrorForTheStore) {
    GuardFixture fixture;
    fixture.defaults.set("syncAccountUserRecordName", "_a");
    // The move is made to fail before the guard is created, and a legacy store is put in place so
    // that opening offline has something to migrate.
    fixture.failMove = true;
    std::filesystem::create_directories(fixture.base());
    std::ofstream(fixture.base() / "default.store") << "legacy store";
    const auto guard = fixture.makeGuard(cloudBundle(container, std::nullopt));
    guard->openOffline();
    ASSERT_TRUE(guard->preparationError());
    // rfind with position 0 tests only the start of the message, leaving the detail after the
    // colon free to vary.
    EXPECT_EQ(guard->preparationError()->rfind("本地副本迁移未完成，原库已保留：", 0), 0u);
    EXPECT_EQ(guard->preparedMode(), CloudSyncMode::disabled());
    EXPECT_TRUE(std::filesystem::exists(fixture.base() / "default.store"));
}

}  // namespace
}  // namespace kelvo
