/*
 * Takes the sync status service through starts, stops, account checks and exchange notices without
 * real time or a network. Queued work runs only when a test calls runDue or advance on the manual
 * scheduler, so the state can be examined between a request and its answer. The fakes count or
 * hold requests and post notifications, while the callbacks handed to the service leave their
 * traces in the fixture's counters. Most tests begin with startSynced, which brings the service to
 * its enabled state.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

#include "Kelvo/Services/Sync/SyncStatusService.hpp"
#include "KelvoPlatform/ManualScheduler.hpp"
#include "StoreTestSupport.hpp"
#include "SyncStatusTestSupport.hpp"

namespace kelvo {
namespace {

using namespace std::chrono_literals;
using State = SyncStatusService::State;

const CloudSyncMode synced = CloudSyncMode::privateDatabase("iCloud.com.kelvo.app");

// The service on a manual scheduler, a fake account and mirror, and an in-memory store whose
// reconciliation only records when it ran.
class SyncStatusServiceTest : public ::testing::Test {
protected:
    // Built at the first call and kept for the rest of the test. The callbacks read the fixture's
    // fields when they are called, so changing verified, now or reconcileFails also affects a
    // service that already exists.
    SyncStatusService& service() {
        if (!service_) {
            service_ = std::make_unique<SyncStatusService>(SyncStatusService::Neighbours{
                .scheduler = scheduler,
                .account = account,
                .notifications = notifications,
                .defaults = defaults,
                .verifiedAccount = [this] { return verified; },
                .accountDidChange = [this] { ++accountChanges; },
                .mainContext = [this]() -> ModelContext& { return store->mainContext(); },
                .reconcileSyncedState =
                    [this](ModelContext&, Date) {
                        // Recorded before the throw, so a failing reconciliation counts as having
                        // run.
                        reconciledAt.push_back(scheduler.now());
                        if (reconcileFails) throw std::runtime_error("store");
                    },
                .dataChanged = [this] { ++dataChanges; },
                .now = [this] { return now; },
            });
        }
        return *service_;
    }

    // Started with its start check answered: the same account, so enabled.
    void startSynced() {
        service().start(synced);
        // Runs what is due without moving the clock, so times measured after this helper still
        // start at 0.
        scheduler.runDue();
        ASSERT_EQ(service().state(), State::enabled());
    }

    // The end date differs from the fixture's clock, 800'000'000 against 800'000'100, so a state
    // that showed the current time instead of the end of the exchange would be noticed.
    static CloudExchangeEvent finished(bool succeeded, std::optional<CloudError> error = std::nullopt) {
        CloudExchangeEvent event;
        event.type = CloudExchangeEvent::Type::importChanges;
        event.startDate = Date(799'999'990);
        event.endDate = Date(800'000'000);
        event.succeeded = succeeded;
        event.error = std::move(error);
        return event;
    }

    ManualScheduler scheduler;
    testing::FakeSyncAccount account{scheduler};
    testing::FakeSyncNotifications notifications;
    UserDefaults defaults;
    std::unique_ptr<ModelContainer> store = testing::memoryStore();
    // The same account that the fake reports unless a test changes it, so a check normally ends in
    // enabled.
    std::optional<std::string> verified = std::string("_user1");
    Date now{800'000'100};
    bool reconcileFails = false;
    int accountChanges = 0;
    int dataChanges = 0;
    // Times of the manual scheduler, counted from its start, and not the dates given by now.
    std::vector<std::chrono::milliseconds> reconciledAt;

private:
    // Declared last and so destroyed first, while the scheduler, the fakes and the store it was
    // given still exist.
    std::unique_ptr<SyncStatusService> service_;
};

TEST_F(SyncStatusServiceTest, StartingDisabledOnlyReportsThatSyncIsOff) {
    service().start(CloudSyncMode::disabled());
    scheduler.advance(1s);
    EXPECT_EQ(service().state(), State::disabled());
    EXPECT_EQ(account.requests, 0);
    EXPECT_EQ(notifications.observerCount(), 0u);
}

TEST_F(SyncStatusServiceTest, StartingSyncedChecksBeforeAnyAnswerAndObservesTheMirrorOnce) {
    service().start(synced);
    EXPECT_EQ(service().state(), State::checking());
    service().start(synced);
    // The second start must not register again. Doubled observers would handle each notification
    // twice.
    EXPECT_EQ(notifications.observerCount(), 2u);
    scheduler.runDue();
    EXPECT_EQ(service().state(), State::enabled());
    EXPECT_FALSE(service().lastCheckedAt()) << "a check at start never sets the check time";
}

TEST_F(SyncStatusServiceTest, ABurstOfRemoteChangesReconcilesOnceAfterTheLastOne) {
    startSynced();
    notifications.postRemoteChange();
    scheduler.advance(100ms);
    notifications.postRemoteChange();
    // The wait is 250 ms and begins anew with each change. The last change came at 100 ms, so at
    // 349 ms nothing has run, and the single reconciliation follows at 350 ms.
    scheduler.advance(249ms);
    EXPECT_TRUE(reconciledAt.empty());
    scheduler.advance(1s);
    EXPECT_EQ(reconciledAt, (std::vector<std::chrono::milliseconds>{350ms}));
}

TEST_F(SyncStatusServiceTest, StoppingDropsTheWaitingRefreshAndNotificationsNotYetHandled) {
    startSynced();
    notifications.postRemoteChange();
    // Still inside the 250 ms wait, so the refresh is scheduled but has not run when the stop
    // comes.
    scheduler.advance(100ms);
    service().stop();
    scheduler.advance(1s);
    EXPECT_TRUE(reconciledAt.empty());
    EXPECT_EQ(notifications.observerCount(), 0u);

    // Handled on a later turn: a stop in between drops it too.
    service().start(synced);
    scheduler.runDue();
    notifications.postEvent(finished(false));
    service().stop();
    scheduler.advance(1s);
    // Had the failed exchange been handled, the state would be an exchange failure.
    EXPECT_EQ(service().state(), State::enabled());
}

TEST_F(SyncStatusServiceTest, OnlyARefreshOverMovedContentRaisesDataChanged) {
    startSynced();
    const auto refresh = [this] {
        notifications.postRemoteChange();
        // Longer than the wait after a remote change, so the refresh is complete when the helper
        // returns.
        scheduler.advance(1s);
    };
    refresh();
    EXPECT_EQ(dataChanges, 1) << "the first refresh of a run always raises it";
    refresh();
    // The reconciliation ran again, but the store's content is the same as after the first
    // refresh, so there is nothing to announce.
    EXPECT_EQ(dataChanges, 1);
    testing::insertDay(store->mainContext(), testing::day(UUID::random()));
    store->mainContext().save();
    refresh();
    EXPECT_EQ(dataChanges, 2);
    // All three refreshes reconciled. Only the signal to the rest of the application was held back
    // once.
    EXPECT_EQ(reconciledAt.size(), 3u);
}

TEST_F(SyncStatusServiceTest, FinishedExchangesAreRecordedAndOnlySuccessRefreshes) {
    struct Case {
        const char* name;
        CloudExchangeEvent event;
        State state;
        std::size_t reconciliations;
    };
    CloudExchangeEvent running = finished(true);
    // Without an end date the exchange is still under way, and its success flag means nothing yet.
    running.endDate.reset();
    const std::vector<Case> cases = {
        {"still running", running, State::enabled(), 0},
        {"succeeded", finished(true), State::lastExchange(Date(800'000'000)), 1},
        {"failed without an error", finished(false), State::exchangeFailure("请稍后检查账号、网络和存储空间"), 0},
        {"failed for quota", finished(false, CloudError::cloudKit(25)), State::exchangeFailure("iCloud 空间不足"), 0},
        {"succeeded with an error", finished(true, CloudError::cloudKit(3)), State::lastExchange(Date(800'000'000)), 1},
    };
    for (const Case& test : cases) {
        // Starting again brings the state back to enabled, so a case does not inherit the result
        // of the one before. The list of reconciliations belongs to the fixture and is cleared
        // separately.
        startSynced();
        reconciledAt.clear();
        notifications.postEvent(test.event);
        scheduler.advance(1s);
        EXPECT_EQ(service().state(), test.state) << test.name;
        // The success flag decides, not the error: the last case carries an error and still
        // refreshes.
        EXPECT_EQ(reconciledAt.size(), test.reconciliations) << test.name;
    }
    startSynced();
    notifications.postEvent(finished(false));
    scheduler.advance(1s);
    EXPECT_EQ(service().state().label(), "云端交换未完成：请稍后检查账号、网络和存储空间");
}

TEST_F(SyncStatusServiceTest, WaitingFilesAndANewDeviceIDAreShownOverTheLastExchange) {
    startSynced();
    CloudExchangeEvent waiting = finished(true);
    waiting.waitingFiles = 2;
    CloudExchangeEvent exported = finished(true);
    exported.type = CloudExchangeEvent::Type::exportChanges;
    // The steps build on each other without a restart. An export says nothing about files an
    // import is waiting for, so the count of 2 outlasts it, and only an import with nothing left
    // to wait for leads back to the last exchange.
    const struct {
        const char* name;
        CloudExchangeEvent event;
        State state;
    } steps[] = {
        {"an import that waits", waiting, State::waiting(2)},
        {"an export in between", exported, State::waiting(2)},
        {"a failure", finished(false), State::exchangeFailure("请稍后检查账号、网络和存储空间")},
        {"an import that found everything", finished(true), State::lastExchange(Date(800'000'000))},
    };
    for (const auto& step : steps) {
        notifications.postEvent(step.event);
        scheduler.advance(1s);
        EXPECT_EQ(service().state(), step.state) << step.name;
    }
    EXPECT_EQ(State::waiting(3).label(), "正在等待 3 个文件从其他设备同步到此文件夹");

    // A new device id is said for the rest of the run.
    CloudExchangeEvent moved = exported;
    moved.tookNewDeviceID = true;
    notifications.postEvent(moved);
    scheduler.advance(1s);
    EXPECT_EQ(service().state(), State::newDeviceID(Date(800'000'000)));
    // An ordinary import would normally show the last exchange. After a change of device id it
    // must not cover that message.
    notifications.postEvent(finished(true));
    scheduler.advance(1s);
    EXPECT_EQ(service().state(), State::newDeviceID(Date(800'000'000)));
}

TEST_F(SyncStatusServiceTest, WhilePausedByAnAccountSwitchEventsAndRefreshesChangeNothing) {
    startSynced();
    notifications.postRemoteChange();
    scheduler.advance(100ms);
    // The pause begins while a refresh is already waiting, so the flag has to be looked at when
    // the refresh comes due and not only when it is scheduled.
    defaults.set("syncPausedByAccountSwitch", true);
    scheduler.advance(1s);
    notifications.postEvent(finished(false));
    notifications.postEvent(finished(true));
    notifications.postRemoteChange();
    scheduler.advance(1s);
    EXPECT_EQ(service().state(), State::enabled());
    // Neither the refresh that was waiting nor the later success and remote change got through.
    EXPECT_TRUE(reconciledAt.empty());
    EXPECT_EQ(dataChanges, 0);
}

TEST_F(SyncStatusServiceTest, AFailedReconciliationIsShownAndKeepsTheLastFingerprint) {
    startSynced();
    reconcileFails = true;
    notifications.postRemoteChange();
    scheduler.advance(1s);
    EXPECT_EQ(service().state().label(), "云端交换未完成：本机数据处理失败，请保留副本并重试");
    EXPECT_EQ(dataChanges, 0);

    reconcileFails = false;
    notifications.postRemoteChange();
    scheduler.advance(1s);
    // The failed run did not use up the signal of the first refresh. Had it stored a fingerprint,
    // this refresh would find the same content and stay silent.
    EXPECT_EQ(dataChanges, 1);
}

TEST_F(SyncStatusServiceTest, AManualCheckShowsItsResultWithTheCheckTime) {
    struct Case {
        const char* name;
        std::function<void(testing::FakeSyncAccount&)> answer;
        State state;
    };
    const std::vector<Case> cases = {
        {"the same account", [](auto&) {}, State::enabled()},
        {"a restricted account", [](auto& account) { account.status = CloudAccountStatus::restricted; },
         State::accountUnavailable("此账号的 iCloud 访问受限")},
        {"a failed status request", [](auto& account) { account.statusError = CloudError::cloudKit(4); },
         State::accountUnavailable("网络不可用")},
        {"a failed record request", [](auto& account) { account.recordError = CloudError::cloudKit(9); },
         State::accountUnavailable("请在系统设置中登录 iCloud")},
        {"a record answer with neither a record nor an error", [](auto& account) { account.recordName.reset(); },
         State::accountUnavailable("服务暂不可用，请稍后重试")},
    };
    for (const Case& test : cases) {
        // A new fake clears the status, errors and record name that the previous case set.
        account = testing::FakeSyncAccount(scheduler);
        startSynced();
        // The answer is changed only after the start check, which needs the normal one to reach
        // enabled.
        test.answer(account);
        now = Date(800'000'500);
        // The second argument makes this a manual check, which records its time whatever the
        // result. The state changes to checking at once, and the answer arrives when the scheduler
        // runs.
        service().checkAccount(synced, true);
        EXPECT_EQ(service().state(), State::checking()) << test.name;
        scheduler.runDue();
        EXPECT_EQ(service().state(), test.state) << test.name;
        EXPECT_EQ(service().lastCheckedAt(), std::optional<Date>(Date(800'000'500))) << test.name;
        // A check that fails or finds the account restricted is no account switch, so the callback
        // for that stays silent.
        EXPECT_EQ(accountChanges, 0) << test.name;
    }
}

TEST_F(SyncStatusServiceTest, AnotherOrNoVerifiedAccountIsHandedToTheGuard) {
    // The fake still answers with its usual account, so it matches neither the other name nor the
    // missing one.
    for (const std::optional<std::string>& guardAccount : {std::optional<std::string>("_user2"), std::optional<std::string>()}) {
        verified = guardAccount;
        accountChanges = 0;
        service().checkAccount(synced, true);
        scheduler.runDue();
        EXPECT_EQ(accountChanges, 1);
        // The service reaches no verdict of its own here: it calls accountDidChange, stays in
        // checking and records no check time.
        EXPECT_EQ(service().state(), State::checking());
        EXPECT_FALSE(service().lastCheckedAt());
    }
}

TEST_F(SyncStatusServiceTest, ACheckOvertakenByAStopAppliesNothing) {
    struct Case {
        const char* name;
        std::function<void(testing::FakeSyncAccount&)> answer;
        // Requests answered before the stop: 0 stops during the status request, 1 during the record request.
        int answeredBeforeStop;
    };
    const std::vector<Case> cases = {
        {"the same account, status out", [](auto&) {}, 0},
        {"the same account, record out", [](auto&) {}, 1},
        {"another account, record out", [](auto& account) { account.recordName = "_user2"; }, 1},
        {"a failed status request", [](auto& account) { account.statusError = CloudError::cloudKit(4); }, 0},
        {"a failed record request", [](auto& account) { account.recordError = CloudError::cloudKit(4); }, 1},
        {"a restricted account", [](auto& account) { account.status = CloudAccountStatus::restricted; }, 0},
    };
    for (const Case& test : cases) {
        account = testing::FakeSyncAccount(scheduler);
        test.answer(account);
        // Requests are now kept open until releaseAll, which lets the stop fall between a request
        // and its answer.
        account.holding = true;
        service().checkAccount(synced, true);
        scheduler.runDue();
        // Each round answers the open request and lets the service send its next one. With 0
        // rounds the status request is still open, with 1 the record request is.
        for (int answered = 0; answered < test.answeredBeforeStop; ++answered) {
            account.releaseAll();
            scheduler.runDue();
        }
        // Makes sure that a request really is open, as otherwise the stop would overtake nothing
        // and the case would prove little.
        ASSERT_EQ(account.held.size(), 1u) << test.name;
        service().stop();
        account.releaseAll();
        scheduler.runDue();
        // The late answer is ignored, so the state stays where the check had put it.
        EXPECT_EQ(service().state(), State::checking()) << test.name;
        EXPECT_FALSE(service().lastCheckedAt()) << test.name;
        EXPECT_EQ(accountChanges, 0) << test.name;
        // The overtaken check sends no follow-up either: a status answer taken up after the stop
        // would leave a record request held here.
        EXPECT_EQ(account.held.size(), 0u) << test.name;
    }
}

}  // namespace
}  // namespace kelvo
