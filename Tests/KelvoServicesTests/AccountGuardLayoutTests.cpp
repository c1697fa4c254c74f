/*
 * Checks which folder, store file and scoped key an AccountGuard gives an account, and how it
 * treats the account the cloud reports. The tests fill a GuardFixture's defaults or fake cloud,
 * build a guard from a bundle and compare its answers with paths under the fixture's base. An
 * account folder is named by a digest, so what is really tested is which cloud scope goes into it:
 * the bundle's own, one remembered in the defaults, or the one that verification brings. In the
 * reconcile test the order of calls matters, because each call builds on the state the previous
 * one left.
 */
#include <gtest/gtest.h>

#include "AccountTestSupport.hpp"
#include "KelvoCore/Support/Digest.hpp"

namespace kelvo {
namespace {

using testing::GuardFixture;
using testing::cloudBundle;

const std::string user1Hash = "7a4e21458b169e3e7220948a525661c62fa0a7b937e933bad0df9e25a2ab0900";

// One bundle and set of defaults with the layout they must give. For container and environment,
// nullopt leaves the entry out of the bundle, while an empty string keeps it there with no text;
// the cases expect different folders for the two.
struct LayoutCase {
    const char* name;
    std::optional<std::string> container;
    std::optional<std::string> environment;
    DefaultsValue::Map stored;
    bool verified;
    // Relative to the store's base folder.
    std::string localDirectory;
    // Kept apart from localDirectory because the two can differ: in the recovery store case the
    // local folder moves under Kelvo/Recovery, while the store stays in the account folder's
    // store-0.
    std::string storeURL;
    std::string scopedKey;
};

TEST(AccountGuardLayoutTests, AccountValuesFollowTheScopeTheRecordAndTheGeneration) {
    const std::string accounts = "Kelvo/Accounts/";
    // The three digests are written out so that a change to the hashed text or to sha256Hex fails
    // here. The folders computed below would follow a change in sha256Hex and could not reveal it.
    const std::string legacyFolder = accounts + "9746e915c7b6c3d6eacd7baf0e48c329cb414f1847a64f77eacbbfd45bde6920";
    const std::string verifiedFolder = accounts + "2e38c686b67aa08995d10a52882fbcc72b456b25ee6e8589e20567ff0e8997b8";
    const std::string unverifiedFolder = accounts + "aaa02b1661bca4aa474354aee2c22611cc0ac74d8a1445c2a60040f849836542";
    // The hashed text is container, environment and record name, joined by slashes. Without an
    // environment entry the environment falls back to Development, giving /Development/_user1; an
    // entry that is present but empty stays empty and gives //_user1.
    const std::string emptyContainerFolder = accounts + sha256Hex("/Development/_user1");
    const std::string rememberedFolder = accounts + sha256Hex("iCloud.old/Staging/_user1");
    const std::string scoped = "dismissedDuplicatePairs-" + user1Hash;
    // The generation changes only the store's subfolder: with a stored 2 the store lies in
    // store-2, without one in store-0, and the account folder and scoped key stay the same.
    // Without an account record the key has no suffix and the folder is the base itself, even
    // though the bundle names a container.
    const std::vector<LayoutCase> cases = {
        {"no account", "iCloud.com.kelvo.app", "Production", {}, false, "Kelvo", "default.store", "dismissedDuplicatePairs"},
        {"no container", std::nullopt, std::nullopt, {{"syncAccountUserRecordName", "_user1"}}, false, legacyFolder,
         legacyFolder + "/store-0/default.store", scoped},
        {"generation 2", std::nullopt, std::nullopt,
         {{"syncAccountUserRecordName", "_user1"}, {"syncGeneration-" + user1Hash, 2}}, false, legacyFolder,
         legacyFolder + "/store-2/default.store", scoped},
        {"verified", "iCloud.com.kelvo.app", std::nullopt, {}, true, verifiedFolder,
         verifiedFolder + "/store-0/default.store", scoped},
        {"unverified", "iCloud.com.kelvo.app", std::nullopt, {{"syncAccountUserRecordName", "_user1"}}, false,
         unverifiedFolder, unverifiedFolder + "/store-0/default.store", scoped},
        {"empty container", "", "", {{"syncAccountUserRecordName", "_user1"}}, false, accounts + sha256Hex("//_user1"),
         accounts + sha256Hex("//_user1") + "/store-0/default.store", scoped},
        {"empty container without environment", "", std::nullopt, {{"syncAccountUserRecordName", "_user1"}}, false,
         emptyContainerFolder, emptyContainerFolder + "/store-0/default.store", scoped},
        {"remembered scope", "iCloud.com.kelvo.app", std::nullopt,
         {{"syncAccountUserRecordName", "_user1"}, {"syncLastCloudScope", "iCloud.old/Staging"}}, false, rememberedFolder,
         rememberedFolder + "/store-0/default.store", scoped},
        {"recovery store", std::nullopt, std::nullopt,
         {{"syncAccountUserRecordName", "_user1"}, {"recoveryStoreName", "backup_2.store"}}, false,
         "Kelvo/Recovery/backup_2.store.local", legacyFolder + "/store-0/default.store", scoped},
    };
    for (const LayoutCase& layout : cases) {
        SCOPED_TRACE(layout.name);
        GuardFixture fixture;
        for (const auto& [key, value] : layout.stored) fixture.defaults.set(key, value);
        const auto guard = fixture.makeGuard(cloudBundle(layout.container, layout.environment));
        // A verified case must have a container, since it is dereferenced here. Verifying is what
        // moves the folder: the verified and unverified cases use the same bundle, but the first
        // expects the Production scope and the second the Development one.
        if (layout.verified) guard->verify("_user1", CloudSyncMode::privateDatabase(*layout.container));
        EXPECT_EQ(guard->localDirectory(), fixture.base() / layout.localDirectory);
        EXPECT_EQ(guard->storeURL(), fixture.base() / layout.storeURL);
        EXPECT_EQ(guard->scopedKey("dismissedDuplicatePairs"), layout.scopedKey);
    }
}

TEST(AccountGuardLayoutTests, OnlyAPlainRecoveryStoreNameMovesTheFolder) {
    // Unlike backup_2.store, which is accepted above, these names have a second dot, a slash, a
    // space, a trailing newline, an empty stem or a step to the parent. The name becomes part of a
    // path, so ../x.store would otherwise lead out of the Recovery folder.
    for (const char* name : {"a.b.store", "x/y.store", "x .store", "b.store\n", ".store", "../x.store"}) {
        SCOPED_TRACE(name);
        GuardFixture fixture;
        fixture.defaults.set("syncAccountUserRecordName", "_user1");
        fixture.defaults.set("recoveryStoreName", name);
        const auto guard = fixture.makeGuard(cloudBundle(std::nullopt, std::nullopt));
        EXPECT_EQ(guard->localDirectory(),
                  fixture.base() / "Kelvo/Accounts/9746e915c7b6c3d6eacd7baf0e48c329cb414f1847a64f77eacbbfd45bde6920");
    }
}

TEST(AccountGuardLayoutTests, TheScopeIsRememberedOnceVerifiedAndTheContainerMustBeAText) {
    GuardFixture fixture;
    const auto guard = fixture.makeGuard(cloudBundle("iCloud.com.kelvo.app", std::nullopt));
    EXPECT_EQ(guard->cloudScope(), "iCloud.com.kelvo.app/Development");
    EXPECT_EQ(guard->configuredContainerID(), "iCloud.com.kelvo.app");
    guard->verify("_user1", CloudSyncMode::privateDatabase("iCloud.com.kelvo.app"));
    EXPECT_EQ(guard->verifiedAccount(), "_user1");
    EXPECT_EQ(guard->preparedMode(), CloudSyncMode::privateDatabase("iCloud.com.kelvo.app"));
    EXPECT_EQ(fixture.defaults.string("syncLastCloudScope"), "iCloud.com.kelvo.app/Production");

    // A later, unverified run keeps the verified copy's folder.
    const auto later = fixture.makeGuard(cloudBundle("iCloud.com.kelvo.app", std::nullopt));
    fixture.defaults.set("syncAccountUserRecordName", "_user1");
    // With only the record name and the bundle, this guard would use the Development folder. The
    // Production scope stored by the verification above is what makes both agree.
    EXPECT_EQ(later->localDirectory(), guard->localDirectory());

    GuardFixture empty;
    const auto emptyGuard = empty.makeGuard(cloudBundle("", std::nullopt));
    EXPECT_EQ(emptyGuard->cloudScope(), "/Development");
    EXPECT_EQ(emptyGuard->configuredContainerID(), std::nullopt);

    GuardFixture none;
    EXPECT_EQ(none.makeGuard(cloudBundle(std::nullopt, std::nullopt))->cloudScope(), "legacy");
    EXPECT_EQ(AccountGuard::accountNamespace(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(AccountGuardLayoutTests, EachShippedBundleGivesOneFolderWhetherOrNotTheAccountIsVerified) {
    for (const char* flavour : {"release", "preview"}) {
        SCOPED_TRACE(flavour);
        const BundleInfo bundle = testing::shippedBundle(flavour);
        GuardFixture unverified;
        unverified.defaults.set("syncAccountUserRecordName", "_user1");
        GuardFixture verified;
        const auto verifiedGuard = verified.makeGuard(bundle);
        verifiedGuard->verify("_user1", CloudSyncMode::privateDatabase(*bundle.string("KelvoICloudContainer")));
        // The fixtures have separate temporary homes, so only the parts below the base can be
        // compared. They match only when the bundle's scope is the one verification uses; with the
        // environment entry left out, one side would use Development and the other Production.
        EXPECT_EQ(verifiedGuard->localDirectory().lexically_relative(verified.base()),
                  unverified.makeGuard(bundle)->localDirectory().lexically_relative(unverified.base()));
    }
}

TEST(AccountGuardLayoutTests, ReconcilingComparesTheObservedAccountWithTheStoredOriginal) {
    GuardFixture fixture;
    const auto guard = fixture.makeGuard(cloudBundle("iCloud.com.kelvo.app", "Production"));
    EXPECT_FALSE(guard->writesBlocked());
    EXPECT_EQ(guard->reconcile("_a"), AccountGuard::ReconcileResult::adopted);
    EXPECT_EQ(fixture.defaults.string("syncAccountUserRecordName"), "_a");
    EXPECT_FALSE(guard->switchDetected());
    EXPECT_EQ(guard->pausedAccountState(), AccountGuard::PausedAccountState::same);

    // A different account raises the switch and the pause but does not replace the stored _a,
    // which is how the next call can recognise the original.
    EXPECT_EQ(guard->reconcile("_b"), AccountGuard::ReconcileResult::switched);
    EXPECT_TRUE(guard->switchDetected());
    EXPECT_TRUE(guard->writesBlocked());
    EXPECT_TRUE(fixture.defaults.boolean("syncPausedByAccountSwitch"));
    EXPECT_EQ(guard->pausedAccountState(), AccountGuard::PausedAccountState::different);
    EXPECT_EQ(fixture.defaults.string("syncAccountUserRecordName"), "_a");

    // The original's return clears the switch but not the pause, so writes stay blocked.
    EXPECT_EQ(guard->reconcile("_a"), AccountGuard::ReconcileResult::same);
    EXPECT_FALSE(guard->switchDetected());
    EXPECT_TRUE(guard->writesBlocked());

    // A new guard starts read-only from the stored pause, and knows no observed account yet.
    const auto next = fixture.makeGuard(cloudBundle("iCloud.com.kelvo.app", "Production"));
    EXPECT_TRUE(next->writesBlocked());
    EXPECT_EQ(next->pausedAccountState(), AccountGuard::PausedAccountState::unknown);
}

TEST(AccountGuardLayoutTests, TheIdentityReadTurnsTheCloudsAnswersIntoAnIdentity) {
    using Identity = AccountIdentityMonitor::Identity;
    struct IdentityCase {
        const char* name;
        std::variant<CloudAccountStatus, CloudError> status;
        std::variant<std::string, CloudError> record;
        std::variant<Identity, CloudError> expected;
    };
    const CloudError statusError = CloudError::cloudKit(CloudError::networkUnavailable);
    const CloudError recordError = CloudError::cloudKit(CloudError::notAuthenticated);
    // The record is set even where the status rules out an account, so a read that ignored the
    // status would answer with _r and fail. The two errors differ in code, which shows whose
    // failure was passed on.
    const std::vector<IdentityCase> cases = {
        {"signed in", CloudAccountStatus::available, std::string("_r"), Identity::account("_r")},
        {"no account", CloudAccountStatus::noAccount, std::string("_r"), Identity::noAccount()},
        {"restricted", CloudAccountStatus::restricted, std::string("_r"), Identity::unavailable()},
        {"undetermined", CloudAccountStatus::couldNotDetermine, std::string("_r"), Identity::unavailable()},
        {"temporarily", CloudAccountStatus::temporarilyUnavailable, std::string("_r"), Identity::unavailable()},
        {"status fails", statusError, std::string("_r"), statusError},
        {"record fails", CloudAccountStatus::available, recordError, recordError},
    };
    for (const IdentityCase& identityCase : cases) {
        SCOPED_TRACE(identityCase.name);
        GuardFixture fixture;
        fixture.cloud.status = identityCase.status;
        fixture.cloud.record = identityCase.record;
        const auto guard = fixture.makeGuard(cloudBundle("iCloud.com.kelvo.app", "Production"));
        int answers = 0;
        // The fake is not holding, so the answer comes before this call returns, while the
        // captured locals are alive. A failed ASSERT leaves only this callback, not the test.
        guard->readCloudIdentity("iCloud.x", [&](std::variant<Identity, CloudError> answer) {
            ++answers;
            if (const auto* expected = std::get_if<Identity>(&identityCase.expected)) {
                ASSERT_TRUE(std::holds_alternative<Identity>(answer));
                EXPECT_EQ(std::get<Identity>(answer), *expected);
            } else {
                ASSERT_TRUE(std::holds_alternative<CloudError>(answer));
                EXPECT_EQ(std::get<CloudError>(answer).code, std::get<CloudError>(identityCase.expected).code);
            }
        });
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(fixture.cloud.askedContainers.front(), "iCloud.x");
    }
}

}  // namespace
}  // namespace kelvo
