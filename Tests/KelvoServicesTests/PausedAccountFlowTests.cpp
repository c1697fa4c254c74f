/*
 * Drives an account guard through recovery from an account switch: re-check who is signed in, then
 * either resume the original account or archive the local copy for another one. The Paused fixture
 * stores the flags and builds the guard, and its Reader holds identity callbacks until the test
 * answers, so the state before and after an answer can both be examined. Outside the preview, a
 * re-check that finds the fitting account has to come before a resume or an archive is accepted.
 * Results are read from the guard, from the shared defaults and from the recorded terminations.
 */
#include <gtest/gtest.h>

#include "AccountTestSupport.hpp"
#include "ScopedEnvironment.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using testing::cloudBundle;
using testing::GuardFixture;
using testing::RecordingTransitions;
using Identity = AccountIdentityMonitor::Identity;
using ReadResult = std::variant<Identity, CloudError>;

const std::string container = "iCloud.com.kelvo.app";
const char* const checkingMessage = "正在核对 iCloud 账号…";

// A reader whose answers the test gives, and which remembers the containers it was asked for.
struct Reader {
    std::vector<std::string> containers;
    std::vector<AccountGuard::IdentityAnswer> pending;

    AccountGuard::IdentityReader reader() {
        return [this](const std::string& containerID, AccountGuard::IdentityAnswer answer) {
            containers.push_back(containerID);
            pending.push_back(std::move(answer));
        };
    }
    // Answers the oldest request first. The callback is moved out and erased before it runs, so
    // one that starts another read can append to pending without disturbing the call in progress.
    // A request must be waiting, because front() on an empty vector is undefined.
    void answer(const ReadResult& result) {
        auto next = std::move(pending.front());
        pending.erase(pending.begin());
        next(result);
    }
};

// A copy of _a paused by an account switch, as a launch after the switch finds it.
struct Paused {
    // Declared before the guard, so it is destroyed after the guard that was made from it.
    GuardFixture fixture;
    std::unique_ptr<AccountGuard> guard;
    RecordingTransitions transitions;
    Reader reader;
    std::vector<fs::path> archivedInto;
    bool failArchive = false;

    // The defaults are filled before makeGuard, so the guard meets the stored account and pause
    // when it is built. With paused false the account name is still recorded, but the pause key is
    // absent rather than false.
    explicit Paused(bool isPreview = false, bool paused = true) {
        fixture.defaults.set("syncAccountUserRecordName", "_a");
        if (paused) fixture.defaults.set("syncPausedByAccountSwitch", true);
        guard = fixture.makeGuard(cloudBundle(container, std::nullopt), isPreview);
        transitions.attach(*guard);
        guard->setArchiveWriter([this](ModelContext*, const fs::path& folder, Date) {
            // Throws before the folder is recorded, so archivedInto counts completed archives and
            // not attempts.
            if (failArchive) throw std::runtime_error("disk full");
            archivedInto.push_back(folder);
            return folder / "SyncQuarantine-1";
        });
    }
    // Fits just the cases where the guard really asks the reader. A re-check that is turned away
    // queues no request, and answer would then reach into an empty vector; such tests call the
    // guard directly.
    void recheck(const ReadResult& result) {
        guard->recheckPausedAccount(container, reader.reader());
        reader.answer(result);
    }
    // The initial "no answer" tells a completion that never ran from one that reported success,
    // which arrives as nullopt. Pass nullopt as the result when the guard should refuse without
    // reading the account. The completion writes to a local variable by reference, so it has to
    // run before this method returns.
    std::optional<std::string> resume(const std::optional<ReadResult>& result) {
        std::optional<std::string> refusal = "no answer";
        guard->resumeOriginalAccountSync(reader.reader(), [&](std::optional<EventValidationError> error) {
            refusal = error ? std::optional<std::string>(error->message()) : std::nullopt;
        });
        if (result) reader.answer(*result);
        return refusal;
    }
    // Takes the account part from the guard's own namespace function, so the tests do not depend
    // on how a name is turned into a key.
    std::string generationKey(const std::string& name) const { return "syncGeneration-" + AccountGuard::accountNamespace(name); }
};

TEST(PausedAccountFlowTests, ARecheckTellsWhichActionFitsTheSignedInAccount) {
    struct Case {
        const char* name;
        ReadResult read;
        std::optional<std::string> message;
        bool canResume;
        bool canPrepareNew;
        bool switchDetected;
    };
    // The original account allows a resume and a different one allows a new copy; the other
    // answers allow neither. Being signed out is not reported as a switch, and an unusable answer
    // and a reader error look the same to the user.
    const std::vector<Case> cases{
        {"the original", Identity::account("_a"), std::nullopt, true, false, false},
        {"another account", Identity::account("_b"), std::nullopt, false, true, true},
        {"no account", Identity::noAccount(), "尚未登录 iCloud。请在系统设置中登录原账号后重新核对；现有日子已保留。", false, false,
         false},
        {"unusable", Identity::unavailable(), "暂时无法确认 iCloud 账号。请检查网络和系统 iCloud 状态后重试；同步保持暂停。",
         false, false, false},
        {"reader error", CloudError::cloudKit(CloudError::networkFailure),
         "暂时无法确认 iCloud 账号。请检查网络和系统 iCloud 状态后重试；同步保持暂停。", false, false, false},
    };
    for (const Case& check : cases) {
        SCOPED_TRACE(check.name);
        Paused paused;
        paused.guard->recheckPausedAccount(container, paused.reader.reader());
        EXPECT_EQ(paused.guard->identityCheckMessage(), checkingMessage);
        EXPECT_FALSE(paused.guard->canResumeOriginalAccount());
        // A second re-check while one runs does nothing.
        paused.guard->recheckPausedAccount(container, paused.reader.reader());
        // One recorded container shows that the second call never reached the reader.
        EXPECT_EQ(paused.reader.containers, std::vector<std::string>{container});
        paused.reader.answer(check.read);
        EXPECT_EQ(paused.guard->identityCheckMessage(), check.message);
        EXPECT_EQ(paused.guard->canResumeOriginalAccount(), check.canResume);
        EXPECT_EQ(paused.guard->canPrepareNewAccount(), check.canPrepareNew);
        EXPECT_EQ(paused.guard->switchDetected(), check.switchDetected);
        EXPECT_EQ(paused.guard->accountContainerID(), container);
        // Holds for each answer, the original account included: a re-check alone neither lifts the
        // write block nor ends the app.
        EXPECT_TRUE(paused.guard->writesBlocked());
        EXPECT_EQ(paused.transitions.terminations, 0);
    }
}

TEST(PausedAccountFlowTests, ARecheckNeedsAPausedCopyAndAContainer) {
    Paused notPaused(false, false);
    // Calls the guard directly, since no request is queued that Paused::recheck could answer.
    notPaused.guard->recheckPausedAccount(container, notPaused.reader.reader());
    EXPECT_TRUE(notPaused.reader.containers.empty());
    EXPECT_EQ(notPaused.guard->identityCheckMessage(), std::nullopt);

    Paused noContainer;
    // Finds _b first, so that the next call has an observed account and a detected switch to
    // clear. That call has no container and leaves the reader at one request.
    noContainer.recheck(Identity::account("_b"));
    ASSERT_TRUE(noContainer.guard->observedAccount());
    noContainer.guard->recheckPausedAccount(std::nullopt, noContainer.reader.reader());
    EXPECT_EQ(noContainer.reader.containers.size(), 1u);
    EXPECT_EQ(noContainer.guard->observedAccount(), std::nullopt);
    EXPECT_FALSE(noContainer.guard->switchDetected());
    EXPECT_EQ(noContainer.guard->identityCheckMessage(),
              "此版本未配置 iCloud 同步。请使用支持 iCloud 的版本后重新核对账号；现有日子已保留。");
}

TEST(PausedAccountFlowTests, ResumingWithTheOriginalClearsThePauseAndRestarts) {
    Paused paused;
    // Without an earlier re-check the resume is refused at once, and the reader is not asked.
    EXPECT_EQ(paused.resume(std::nullopt), "尚未确认当前为原账号，无法恢复同步。");
    EXPECT_TRUE(paused.reader.containers.empty());

    paused.recheck(Identity::account("_a"));
    EXPECT_EQ(paused.resume(Identity::account("_a")), std::nullopt);
    // Two reads: one by the re-check and one by the resume itself, which confirms the account
    // again because it may have changed in between.
    EXPECT_EQ(paused.reader.containers, (std::vector<std::string>{container, container}));
    EXPECT_FALSE(paused.fixture.defaults.object("syncPausedByAccountSwitch"));
    EXPECT_TRUE(paused.fixture.defaults.boolean("syncUserEnabled"));
    EXPECT_TRUE(paused.guard->requiresRestart());
    EXPECT_EQ(paused.transitions.terminations, 1);
}

TEST(PausedAccountFlowTests, AResumeThatCannotConfirmTheOriginalKeepsThePause) {
    struct Case {
        const char* name;
        ReadResult read;
        // True where the second read shows that the original account is no longer signed in, which
        // calls for a restart. A failed or unusable read shows nothing about the account, so the
        // app keeps running.
        bool accountChanged;
    };
    const std::vector<Case> cases{
        {"reader error", CloudError::cloudKit(CloudError::networkFailure), false},
        {"unusable", Identity::unavailable(), false},
        {"another account", Identity::account("_b"), true},
        {"no account", Identity::noAccount(), true},
    };
    for (const Case& failure : cases) {
        SCOPED_TRACE(failure.name);
        Paused paused;
        // The re-check reports _a so that the resume is allowed to begin; the refusal then comes
        // from its own, differing read.
        paused.recheck(Identity::account("_a"));
        EXPECT_EQ(paused.resume(failure.read), "无法确认当前仍为原账号，同步保持暂停。");
        EXPECT_EQ(paused.guard->identityCheckMessage(), "账号尚未核对成功，同步保持暂停。请检查网络后重试。");
        // The account confirmed by the re-check is dropped as well, so the guard does not go on
        // relying on an outdated answer.
        EXPECT_EQ(paused.guard->observedAccount(), std::nullopt);
        EXPECT_FALSE(paused.guard->switchDetected());
        EXPECT_TRUE(paused.fixture.defaults.boolean("syncPausedByAccountSwitch"));
        // Asks for the object and not the boolean, so a stored false would fail here too: the key
        // must not have been written.
        EXPECT_FALSE(paused.fixture.defaults.object("syncUserEnabled"));
        EXPECT_EQ(paused.guard->requiresRestart(), failure.accountChanged);
        EXPECT_EQ(paused.transitions.terminations, failure.accountChanged ? 1 : 0);
    }
}

TEST(PausedAccountFlowTests, ANewCopyForAnotherAccountIsArchivedOnceAndAdoptedAfterTheRestart) {
    Paused paused;
    const fs::path storeDir = paused.fixture.home.path() / "data";
    // The inner handler checks the message and rethrows, so that EXPECT_THROW can still check the
    // type.
    EXPECT_THROW(
        {
            try {
                paused.guard->archiveLocalCopy(nullptr, Date(0), storeDir);
            } catch (const EventValidationError& error) {
                EXPECT_EQ(error.message(), "请先重新核对账号。只有确认更换账号后，才能准备新副本；原账号请使用恢复同步。");
                throw;
            }
        },
        EventValidationError);
    EXPECT_TRUE(paused.archivedInto.empty());

    paused.recheck(Identity::account("_b"));
    paused.failArchive = true;
    // The writer's own exception passes through. Neither the generation nor the adoption flag is
    // stored and no restart is required, so the same archive can be tried again below without
    // another re-check.
    EXPECT_THROW(paused.guard->archiveLocalCopy(nullptr, Date(0), storeDir), std::runtime_error);
    EXPECT_FALSE(paused.fixture.defaults.object(paused.generationKey("_b")));
    EXPECT_FALSE(paused.fixture.defaults.object("syncAdoptNewAccountAfterRestart"));
    EXPECT_FALSE(paused.guard->requiresRestart());

    paused.failArchive = false;
    EXPECT_EQ(paused.guard->archiveLocalCopy(nullptr, Date(0), storeDir), storeDir / "SyncQuarantine-1");
    // The generation of _b goes from absent to 1, while _a gets none: the new copy belongs to the
    // account being adopted.
    EXPECT_EQ(paused.fixture.defaults.integer(paused.generationKey("_b")), 1);
    EXPECT_FALSE(paused.fixture.defaults.object(paused.generationKey("_a")));
    EXPECT_TRUE(paused.fixture.defaults.boolean("syncAdoptNewAccountAfterRestart"));
    EXPECT_TRUE(paused.guard->requiresRestart());
    // Unlike a resume, an archive marks the restart as required but does not end the app itself.
    EXPECT_EQ(paused.transitions.terminations, 0);
    EXPECT_FALSE(paused.guard->canPrepareNewAccount());
    // The first success used up the permission to prepare a new copy, so a repeat is refused
    // before the writer runs and archivedInto stays at one entry.
    EXPECT_THROW(paused.guard->archiveLocalCopy(nullptr, Date(0), storeDir), EventValidationError);
    EXPECT_EQ(paused.archivedInto.size(), 1u);
}

TEST(PausedAccountFlowTests, ThePreviewArchivesAndPausesOnlyItsOwnSettings) {
    testing::TemporaryFolder home;
    // Both variables are set before AppPaths::current() is called below, so paths taken from them
    // land in the temporary home and not in the user's own folders.
    ScopedEnvironment config("XDG_CONFIG_HOME", (home.path() / "config").string());
    ScopedEnvironment data("XDG_DATA_HOME", (home.path() / "data").string());
    const AppPaths release(BundleInfo::releaseBundleIdentifier, home.path() / "config", home.path() / "data");
    fs::create_directories(release.defaultsFile().parent_path());
    const std::string releaseSettings = R"({"bool":{"syncPausedByAccountSwitch":false},"text":{"themeId":"paper"}})";
    std::ofstream(release.defaultsFile()) << releaseSettings;

    // A test run is the preview, with the preview's own settings file.
    const AppPaths current = AppPaths::current();
    // Stops the test if both names lead to one file, since the comparison at the end would then
    // say nothing about separation.
    ASSERT_NE(current.defaultsFile(), release.defaultsFile());
    UserDefaults previewDefaults(current.defaultsFile());
    testing::FakeCloudAccount cloud;
    AccountGuard guard(previewDefaults, cloudBundle(container, std::nullopt), current, true, cloud, {});
    guard.setArchiveWriter([](ModelContext*, const fs::path& folder, Date) { return folder / "SyncQuarantine-1"; });
    // No re-check comes first: the preview may archive without a confirmed change of account. It
    // then pauses itself and requires a restart, but leaves no request to adopt another account.
    guard.archiveLocalCopy(nullptr, Date(0), home.path());

    EXPECT_TRUE(previewDefaults.boolean("syncPausedByAccountSwitch"));
    EXPECT_FALSE(previewDefaults.object("syncAdoptNewAccountAfterRestart"));
    EXPECT_TRUE(guard.requiresRestart());
    EXPECT_TRUE(guard.writesBlocked());
    // Compares the whole text, so a rewrite with the same values in another layout would also be
    // noticed.
    EXPECT_EQ(testing::readFile(release.defaultsFile()), releaseSettings);
}

}  // namespace
}  // namespace kelvo
