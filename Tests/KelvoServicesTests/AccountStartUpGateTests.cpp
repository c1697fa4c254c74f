/*
 * Checks the start-up gate: AppBootstrap prepares the account through the guard and then opens,
 * whether or not the preparation succeeded. Gate ties a fixture, a guard, a call recorder and a
 * bootstrap together, and the fake cloud can hold its answers so that a test can act in the middle
 * of a preparation. The tests follow what the preparation leaves behind, namely the adopted
 * account, the pause, the mode and the store's place, and what becomes of events that arrive
 * before the gate opens.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "AccountTestSupport.hpp"
#include "Kelvo/Services/Account/AppBootstrap.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using testing::cloudBundle;
using testing::GuardFixture;
using testing::RecordingTransitions;

const std::string container = "iCloud.com.kelvo.app";
// Built from container, so it must stay below it: globals in one file are initialised in the order
// they are declared.
const CloudSyncMode synced = CloudSyncMode::privateDatabase(container);

std::optional<std::string> refusal(const AccountGuard& guard) {
    try {
        guard.requireWritableSession();
        return std::nullopt;
    } catch (const EventValidationError& error) {
        return error.message();
    }
}

// A guard with its gate and a recorder of what it stops, starts and ends.
struct Gate {
    // The order of these members matters. They are destroyed from last to first, so the bootstrap
    // goes before the guard it refers to, and the guard before the fixture whose defaults and
    // cloud it was given.
    GuardFixture fixture;
    std::unique_ptr<AccountGuard> guard;
    RecordingTransitions transitions;
    std::unique_ptr<AppBootstrap> bootstrap;

    explicit Gate(CloudSyncMode mode = synced) { make(std::move(mode)); }

    // The constructor has already built a guard, so a test that fills the defaults afterwards
    // calls this again to start a new run from them. The old bootstrap is dropped first because it
    // was built on the guard being replaced.
    void make(CloudSyncMode mode) {
        bootstrap.reset();
        guard = fixture.makeGuard(cloudBundle(container, std::nullopt));
        transitions.attach(*guard);
        bootstrap = std::make_unique<AppBootstrap>(*guard, [mode] { return mode; });
        QObject::connect(bootstrap.get(), &AppBootstrap::readyChanged, [this] { transitions.calls.push_back("ready"); });
    }
    // The bundle has no environment entry, so an account that is not verified gets the Development
    // scope. It has no stored generation either, hence store-0.
    fs::path accountStore(const std::string& recordName) const {
        return fixture.base() / "Kelvo/Accounts" / AccountGuard::accountNamespace(container + "/Development/" + recordName) /
               "store-0/default.store";
    }
};

TEST(AccountStartUpGateTests, CallersShareOnePreparationAndTheGateOpensWhateverItsOutcome) {
    Gate gate;
    gate.fixture.cloud.holding = true;
    QSignalSpy readySpy(gate.bootstrap.get(), &AppBootstrap::readyChanged);
    int finished = 0;
    gate.bootstrap->prepare([&] { ++finished; });
    gate.bootstrap->prepare([&] { ++finished; });
    EXPECT_FALSE(gate.bootstrap->ready());
    // The record is requested only once the status answer arrives, and that request is held as
    // well. releaseAll runs until nothing is held, so it carries the preparation through both
    // steps.
    gate.fixture.cloud.releaseAll();
    EXPECT_EQ(finished, 2);
    EXPECT_TRUE(gate.bootstrap->ready());
    EXPECT_EQ(readySpy.count(), 1);
    // One preparation asks twice, for the status and then for the record name. A second
    // preparation for the second caller would have made four requests.
    EXPECT_EQ(gate.fixture.cloud.askedContainers, (std::vector<std::string>{container, container}));
    gate.bootstrap->prepare([&] { ++finished; });
    EXPECT_EQ(finished, 3);
    EXPECT_EQ(gate.fixture.cloud.askedContainers.size(), 2u);

    // First launch: the account is adopted, verified and its scope remembered; its folder is ready.
    EXPECT_EQ(gate.guard->verifiedAccount(), "_user1");
    EXPECT_EQ(gate.guard->preparedMode(), synced);
    EXPECT_EQ(gate.fixture.defaults.string("syncAccountUserRecordName"), "_user1");
    EXPECT_EQ(gate.fixture.defaults.string("syncLastCloudScope"), container + "/Production");
    EXPECT_TRUE(fs::is_directory(gate.guard->storeURL().parent_path()));

    // A failing status request or a failing folder preparation does not hold the gate either.
    Gate failing;
    // A failed status request only leaves sync off. It is not a preparation error, and the session
    // stays writable.
    failing.fixture.cloud.status = CloudError::cloudKit(CloudError::networkUnavailable);
    failing.bootstrap->prepare();
    EXPECT_TRUE(failing.bootstrap->ready());
    EXPECT_EQ(failing.guard->preparedMode(), CloudSyncMode::disabled());
    EXPECT_EQ(failing.guard->preparationError(), std::nullopt);
    EXPECT_EQ(refusal(*failing.guard), std::nullopt);

    Gate broken;
    fs::create_directories(broken.fixture.base());
    // A legacy store at the base is what makes the preparation attempt a move, which failMove then
    // makes throw. The folder has to exist first, since a stream does not create it, and the
    // temporary stream closes the file at the end of this statement.
    std::ofstream(broken.fixture.base() / "default.store") << "legacy store";
    broken.fixture.failMove = true;
    broken.bootstrap->prepare();
    EXPECT_TRUE(broken.bootstrap->ready());
    ASSERT_TRUE(broken.guard->preparationError());
    // Finding the text at position 0 tests for a prefix, so the detail after it may vary.
    EXPECT_EQ(broken.guard->preparationError()->rfind("本地副本迁移未完成，原库已保留：", 0), 0u);
    EXPECT_EQ(broken.guard->preparedMode(), CloudSyncMode::disabled());
}

TEST(AccountStartUpGateTests, AnotherSignedInAccountPausesTheCopyInItsOriginalFolder) {
    Gate gate;
    gate.fixture.defaults.set("syncAccountUserRecordName", "_a");
    gate.make(synced);
    gate.fixture.cloud.signIn("_b");
    gate.bootstrap->prepare();
    EXPECT_TRUE(gate.guard->switchDetected());
    EXPECT_TRUE(gate.guard->writesBlocked());
    EXPECT_TRUE(gate.fixture.defaults.boolean("syncPausedByAccountSwitch"));
    EXPECT_EQ(gate.guard->verifiedAccount(), std::nullopt);
    EXPECT_EQ(gate.guard->preparedMode(), CloudSyncMode::disabled());
    EXPECT_EQ(gate.guard->storeURL(), gate.accountStore("_a"));
    EXPECT_EQ(gate.fixture.defaults.string("syncAccountUserRecordName"), "_a");

    // Paused before, and the original is back: the same copy stays unverified and read-only.
    Gate same;
    same.fixture.defaults.set("syncAccountUserRecordName", "_a");
    same.fixture.defaults.set("syncPausedByAccountSwitch", true);
    same.make(synced);
    same.fixture.cloud.signIn("_a");
    same.bootstrap->prepare();
    EXPECT_FALSE(same.guard->switchDetected());
    EXPECT_EQ(same.guard->verifiedAccount(), std::nullopt);
    EXPECT_TRUE(same.guard->writesBlocked());
}

TEST(AccountStartUpGateTests, ANewCopyPreparedBeforeTheRestartAdoptsWhoeverIsSignedIn) {
    for (const char* signedIn : {"_b", "_a"}) {
        SCOPED_TRACE(signedIn);
        Gate gate;
        gate.fixture.defaults.set("syncAccountUserRecordName", "_a");
        gate.fixture.defaults.set("syncPausedByAccountSwitch", true);
        // This flag turns the pause around: the preparation adopts whoever is signed in, be it
        // another account or the old one, and then clears both the flag and the pause. Until it
        // has run, writes stay blocked.
        gate.fixture.defaults.set("syncAdoptNewAccountAfterRestart", true);
        gate.make(synced);
        EXPECT_TRUE(gate.guard->writesBlocked());
        gate.fixture.cloud.signIn(signedIn);
        gate.bootstrap->prepare();
        EXPECT_EQ(gate.fixture.defaults.string("syncAccountUserRecordName"), signedIn);
        EXPECT_FALSE(gate.fixture.defaults.object("syncPausedByAccountSwitch"));
        EXPECT_FALSE(gate.fixture.defaults.object("syncAdoptNewAccountAfterRestart"));
        EXPECT_EQ(gate.guard->verifiedAccount(), signedIn);
        EXPECT_FALSE(gate.guard->switchDetected());
        // The new copy is the account's own: nothing paused it, so it may be written.
        EXPECT_FALSE(gate.guard->writesBlocked());
        EXPECT_EQ(refusal(*gate.guard), std::nullopt);
    }
}

TEST(AccountStartUpGateTests, AChangeReportedDuringThePreparationIsCheckedOnceAfterTheGateOpens) {
    struct Case {
        const char* name;
        int reports;
        std::optional<std::string> signedInAtLaunch;
    };
    for (const Case& change : {Case{"first adoption", 1, "_a"}, Case{"two reports", 2, "_a"},
                               Case{"first sign-in", 1, std::nullopt}}) {
        SCOPED_TRACE(change.name);
        Gate gate;
        if (change.signedInAtLaunch) gate.fixture.cloud.signIn(*change.signedInAtLaunch);
        else gate.fixture.cloud.status = CloudAccountStatus::noAccount;
        gate.fixture.cloud.holding = true;
        gate.bootstrap->prepare();
        // The account is read when asked; the change comes while the answer is still on its way.
        gate.fixture.cloud.signIn("_a");
        for (int report = 0; report < change.reports; ++report) gate.fixture.cloud.reportAccountChange();
        // A report during the preparation starts no check yet and does not block writes.
        EXPECT_EQ(gate.guard->identityMonitor().generation(), 0u);
        EXPECT_EQ(refusal(*gate.guard), std::nullopt);
        gate.fixture.cloud.releaseAll();

        EXPECT_TRUE(gate.bootstrap->ready());
        // However many reports came in, one check follows. The cloud is still holding, so the
        // check's own requests were queued and answered within the same releaseAll.
        EXPECT_EQ(gate.guard->identityMonitor().generation(), 1u);
        // The check comes after the gate opened, so the store's mode is read from an open store.
        const auto& calls = gate.transitions.calls;
        const auto ready = std::find(calls.begin(), calls.end(), "ready");
        const auto storeMode = std::find(calls.begin(), calls.end(), "storeMode");
        ASSERT_NE(storeMode, calls.end());
        // If ready had never been recorded, its iterator would be the end of the list and this
        // comparison would fail too.
        EXPECT_LT(ready, storeMode);
        EXPECT_EQ(gate.transitions.count("storeMode"), 1);
        EXPECT_EQ(gate.transitions.terminations, 0);
        EXPECT_FALSE(gate.fixture.defaults.object("syncPausedByAccountSwitch"));
        EXPECT_FALSE(gate.guard->requiresRestart());
        EXPECT_EQ(refusal(*gate.guard), std::nullopt);
        EXPECT_EQ(gate.guard->identityCheckMessage(), std::nullopt);
        // A first sign-in is adopted by the next launch, not by this one.
        EXPECT_EQ(gate.guard->verifiedAccount(), change.signedInAtLaunch);
    }
}

TEST(AccountStartUpGateTests, OpeningOfflineDuringThePreparationSkipsItsAdoption) {
    Gate gate;
    gate.fixture.cloud.holding = true;
    gate.bootstrap->prepare();
    // Opening offline has to come before the held answers are released. They then arrive for a
    // preparation that no longer counts, so no account is observed or stored and the store stays
    // at its default place.
    gate.guard->openOffline();
    gate.bootstrap->markReady();
    EXPECT_TRUE(gate.bootstrap->ready());
    gate.fixture.cloud.releaseAll();
    EXPECT_EQ(gate.guard->verifiedAccount(), std::nullopt);
    EXPECT_EQ(gate.guard->observedAccount(), std::nullopt);
    EXPECT_EQ(gate.guard->preparedMode(), CloudSyncMode::disabled());
    EXPECT_FALSE(gate.fixture.defaults.object("syncAccountUserRecordName"));
    EXPECT_EQ(gate.guard->storeURL(), gate.fixture.paths().defaultStoreFile());
}

TEST(AccountStartUpGateTests, WithSyncOffNothingIsAskedAndNoChangeIsWatched) {
    Gate gate(CloudSyncMode::disabled());
    gate.bootstrap->prepare();
    EXPECT_TRUE(gate.bootstrap->ready());
    EXPECT_TRUE(gate.fixture.cloud.askedContainers.empty());
    EXPECT_TRUE(gate.fixture.cloud.changeHandlers.empty());
    gate.guard->retryAccountVerificationIfNeeded();
    EXPECT_EQ(gate.guard->identityCheckMessage(), std::nullopt);
    // The bundle does name a container here; it is the disabled mode that leaves the guard without
    // one.
    EXPECT_EQ(gate.guard->accountContainerID(), std::nullopt);
}

}  // namespace
}  // namespace kelvo
