/*
 * Drives the reminder service against a fake notification centre and a hand-advanced clock, so
 * runs, waits and the hourly refresh happen when a test says so. A run reads the active days,
 * turns them into plans, compares these with the pending requests, then publishes a count and an
 * error text. Tests set the fixture's fields, call the service, let settle() finish the runs, and
 * judge by the centre's call counters and by how often the days were read. Static helpers for
 * building, comparing and applying requests are tested without a service.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Kelvo/Services/Reminders/NotificationService.hpp"
#include "KelvoPlatform/ManualScheduler.hpp"
#include "KelvoPlatform/Notifications/FakeNotificationCenter.hpp"
#include "NumberedID.hpp"

namespace kelvo {
namespace {

using std::chrono::milliseconds;
using Status = NotificationAuthorizationStatus;

const Date now = Date::fromSecondsSince1970(1772000000);  // 2026-02-25 06:13:20 UTC
const std::string overBudgetNotice = "提醒事件超过当前排期预算，将优先安排最近的 60 个。";

// A one-time day `daysAhead` days from now with its reminder at 09:00 on the day.
EventReference reminderDay(int number, int daysAhead, bool reminderOn = true) {
    // The creation date is the fixed test time, so no result depends on the real clock.
    Event day(now);
    day.setId(testing::numberedID(number));
    day.setName("日子 " + std::to_string(number));
    day.setTargetDate(now.addingTimeInterval(daysAhead * 86400.0));
    day.setReminderEnabled(reminderOn);
    return std::make_shared<const Event>(std::move(day));
}

std::vector<EventReference> reminderDays(int count) {
    std::vector<EventReference> days;
    // Targets fall 2 to 51 days ahead, so none is past: number 1 gives day 3, 49 gives day 51 and
    // 50 gives day 2. From number 51 on the dates repeat, but the ids still differ.
    for (int number = 1; number <= count; ++number) days.push_back(reminderDay(number, 2 + number % 50));
    return days;
}

// The service on a fake centre and a manual clock, with neighbours the test sets.
struct ServiceFixture {
    // Declared before the service, which is built from it, and so destroyed after it.
    FakeNotificationCenter center;
    ManualScheduler scheduler;
    bool preview = false;
    bool writesBlocked = false;
    bool requiresRestart = false;
    bool identityBlocks = false;
    bool storeFailed = false;
    // When set, reading the days throws this text, which is how a broken store is played.
    std::optional<std::string> readFailure;
    std::vector<EventReference> days;
    // Counts reads of the days, including failing ones. The scheduling tests use it as the number
    // of runs that got as far as reading.
    int reads = 0;
    std::vector<UUID> selected;
    TimeZone zone = *TimeZone::named("Asia/Shanghai");
    // Has to stay the last member: it takes the centre and the scheduler, and its callbacks read
    // the fields above, which must exist by then.
    NotificationService service{center, scheduler, neighbours()};

    NotificationService::Neighbours neighbours() {
        // The callbacks look at the fields when called, so a test can change a condition after the
        // service was built.
        return {
            .isPreview = [this] { return preview; },
            .writesBlocked = [this] { return writesBlocked; },
            .requiresRestart = [this] { return requiresRestart; },
            .identityBlocksWrites = [this] { return identityBlocks; },
            .storeFailedToStart = [this] { return storeFailed; },
            .activeEvents =
                [this] {
                    // Counted before the possible throw, so a failed read still shows up.
                    ++reads;
                    if (readFailure) throw std::runtime_error(*readFailure);
                    return days;
                },
            .now = [] { return now; },
            .timeZone = [this] { return zone; },
            .selectDay = [this](const UUID& id) { selected.push_back(id); },
        };
    }

    // Runs until every run and rerun has ended.
    void settle() { scheduler.advance(milliseconds(2000)); }
};

// The identifier alone makes a request foreign or own: tests pass one with the service's prefix to
// play a leftover of its own, and another to play someone else's.
NotificationRequest foreignRequest(std::string identifier) {
    NotificationRequest request;
    request.identifier = std::move(identifier);
    request.trigger = TimeIntervalNotificationTrigger{60, false};
    return request;
}

// Requests made while a run is under way are merged into a single rerun, so one extra request and
// three extra requests both end at two reads.
TEST(NotificationServiceTests, RequestsDuringARunCauseExactlyOneMoreRun) {
    for (const int extraRequests : {0, 1, 3}) {
        SCOPED_TRACE(extraRequests);
        ServiceFixture fixture;
        fixture.days = {reminderDay(1, 3)};
        fixture.service.reschedule();
        // The service counts as busy as soon as it is asked, before the clock has moved.
        EXPECT_TRUE(fixture.service.rescheduling());
        for (int request = 0; request < extraRequests; ++request) fixture.service.reschedule();
        fixture.settle();
        EXPECT_EQ(fixture.reads, extraRequests == 0 ? 1 : 2);
        EXPECT_FALSE(fixture.service.rescheduling());
        // The rerun finds its plan already pending and must not hold it twice.
        EXPECT_EQ(fixture.service.pendingCount(), 1);
    }
}

// A suspension has to win over a run that is already waiting. The first run leaves one request and
// a known error text, so anything published by the second would be visible.
TEST(NotificationServiceTests, SuspensionDuringTheWaitStopsTheRunWithoutPublishing) {
    ServiceFixture fixture;
    fixture.days = {reminderDay(1, 3)};
    fixture.service.reschedule();
    fixture.settle();
    fixture.service.setLastError(std::string("earlier"));
    fixture.days.push_back(reminderDay(2, 4));
    fixture.service.reschedule();
    // 100 milliseconds stop inside the wait before the days are read. The final count of one read
    // shows that the second run never got that far.
    fixture.scheduler.advance(milliseconds(100));
    fixture.service.suspendForAccountTransition();
    fixture.settle();

    EXPECT_EQ(fixture.center.additions, 1) << "nothing added after the suspension";
    EXPECT_TRUE(fixture.center.pending.empty());
    EXPECT_EQ(fixture.center.removeAllDeliveredCalls, 1);
    EXPECT_EQ(fixture.service.pendingCount(), 0);
    // The suspension resets the count but leaves the error text as it was.
    EXPECT_EQ(fixture.service.lastError(), "earlier");
    EXPECT_FALSE(fixture.service.rescheduling());
    // Suspension is lasting: a later request starts nothing.
    fixture.service.reschedule();
    fixture.settle();
    EXPECT_EQ(fixture.reads, 1);
}

TEST(NotificationServiceTests, WithoutPermissionOnlyOwnRequestsAreWithdrawn) {
    struct Case {
        Status status;
        bool schedules;
    };
    // Provisional permission schedules like full permission. Ephemeral is treated like a refusal.
    for (const Case& test : {Case{Status::denied, false}, Case{Status::notDetermined, false}, Case{Status::ephemeral, false},
                             Case{Status::provisional, true}, Case{Status::authorized, true}}) {
        SCOPED_TRACE(static_cast<int>(test.status));
        ServiceFixture fixture;
        fixture.days = {reminderDay(1, 3)};
        fixture.service.reschedule();
        fixture.settle();
        ASSERT_EQ(fixture.service.pendingCount(), 1);
        // Added after the first run, so the run under test meets one own request and one foreign
        // one.
        fixture.center.pending.push_back(foreignRequest("someone-else"));
        fixture.service.setLastError(std::string("earlier"));

        fixture.center.status = test.status;
        fixture.days.push_back(reminderDay(2, 5));
        fixture.service.reschedule();
        fixture.settle();
        EXPECT_EQ(fixture.service.pendingCount(), test.schedules ? 2 : 0);
        // With permission the two own requests join the foreign one, making three. Without it the
        // own one is withdrawn and the foreign one stays.
        EXPECT_EQ(fixture.center.pending.size(), test.schedules ? 3u : 1u);
        const std::vector<std::string> held = fixture.center.pendingIdentifiers();
        EXPECT_NE(std::find(held.begin(), held.end(), "someone-else"), held.end());
        // A run that schedules clears the old error, while a run stopped by missing permission
        // leaves it standing.
        EXPECT_EQ(fixture.service.lastError(), test.schedules ? std::nullopt : std::optional<std::string>("earlier"));
    }
}

TEST(NotificationServiceTests, TheNoticeCountsDaysWithRemindersOn) {
    struct Case {
        int daysOn;
        int daysOff;
        bool notice;
    };
    // 60 on and 5 off are 65 days but give no notice, as days with the reminder off do not count.
    // 61 on go over the limit, and 60 of them are still scheduled.
    for (const Case& test : {Case{60, 5, false}, Case{61, 0, true}, Case{0, 3, false}}) {
        SCOPED_TRACE(test.daysOn);
        ServiceFixture fixture;
        fixture.days = reminderDays(test.daysOn);
        // Numbers from 500 keep these ids apart from those of the days with reminders on.
        for (int off = 0; off < test.daysOff; ++off) fixture.days.push_back(reminderDay(500 + off, 3, false));
        fixture.service.setLastError(std::string("earlier"));
        fixture.service.reschedule();
        fixture.settle();
        EXPECT_EQ(fixture.service.pendingCount(), std::min(test.daysOn, 60));
        EXPECT_EQ(fixture.service.lastError(), test.notice ? std::optional(overBudgetNotice) : std::nullopt);
    }
}

// The notice depends on the number of days, not of plans. Index 0 and indexes 31 to 60 keep future
// dates, so 31 plans fit easily under 60, yet 61 days have reminders on.
TEST(NotificationServiceTests, TheNoticeHoldsWhenFewerPlansThanDaysFit) {
    ServiceFixture fixture;
    fixture.days = reminderDays(61);
    // Reminders of past one-time days plan nothing, yet the days count.
    for (int number = 1; number <= 30; ++number) fixture.days[static_cast<std::size_t>(number)] = reminderDay(number, -20);
    fixture.service.reschedule();
    fixture.settle();
    EXPECT_EQ(fixture.service.pendingCount(), 31);
    EXPECT_EQ(fixture.service.lastError(), overBudgetNotice);
}

// Decides which differences make a pending request outdated: title, body and trigger do, including
// its kind, repetition and zone. Sound does not, so a request that differs in sound alone is left
// in place.
TEST(NotificationServiceTests, PendingRequestsThatDifferAreAddedAgainUnderTheirIdentifier) {
    const TimeZone zone = *TimeZone::named("Asia/Shanghai");
    const ReminderPlan plan{testing::numberedID(1), now, now.addingTimeInterval(3600), "生日", "就是今天"};
    const NotificationRequest planned = NotificationService::request(plan, zone);
    // Copies the planned request and alters one thing, so a row fails for that difference alone.
    const auto changed = [&](auto change) {
        NotificationRequest request = planned;
        change(request);
        return request;
    };
    CalendarNotificationTrigger repeating = std::get<CalendarNotificationTrigger>(planned.trigger);
    repeating.repeats = true;
    CalendarNotificationTrigger inShanghai = std::get<CalendarNotificationTrigger>(planned.trigger);
    // The date fields stay the same, but read in another zone they name another instant. The
    // planned trigger is in UTC.
    inShanghai.timeZoneIdentifier = "Asia/Shanghai";
    struct Case {
        const char* what;
        NotificationRequest pending;
        bool added;
    };
    const Case cases[] = {
        {"the same", planned, false},
        {"another title", changed([](NotificationRequest& r) { r.title = "别的"; }), true},
        {"another body", changed([](NotificationRequest& r) { r.body = "还有 1 天"; }), true},
        {"repeating", changed([&](NotificationRequest& r) { r.trigger = repeating; }), true},
        {"an interval", changed([](NotificationRequest& r) { r.trigger = TimeIntervalNotificationTrigger{3600, false}; }), true},
        {"another zone", changed([&](NotificationRequest& r) { r.trigger = inShanghai; }), true},
        {"sound off only", changed([](NotificationRequest& r) { r.sound = false; }), false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        FakeNotificationCenter center;
        // The second request carries the service's prefix but matches no plan, so it has to go.
        // The third lacks the prefix and must be left alone.
        center.pending = {test.pending, foreignRequest("kelvo-event-stale"), foreignRequest("other-app")};
        NotificationService::apply(center, {plan}, NotificationService::prefix, zone);
        EXPECT_EQ(center.additions, test.added ? 1 : 0);
        ASSERT_EQ(center.removals.size(), 1u);
        EXPECT_EQ(center.removals.front(), std::vector<std::string>{"kelvo-event-stale"}) << "withdrawn in one call";
        // The order matters too: a request added again takes the place of the old one under the
        // same identifier, so no duplicate appears at the end.
        EXPECT_EQ(center.pendingIdentifiers(), (std::vector<std::string>{plan.id(), "other-app"}));
        if (test.added) {
            // The whole request is compared here, so nothing of the outdated one may survive.
            EXPECT_EQ(center.pending.front(), planned);
        }
    }
}

// When the pending list holds an identifier twice, the earlier entry decides. A stale first entry
// causes one addition even though a correct one follows, and a correct first entry hides the stale
// one.
TEST(NotificationServiceTests, TheFirstOfTwoRequestsUnderOneIdentifierIsCompared) {
    const TimeZone zone = TimeZone::utc();
    const ReminderPlan plan{testing::numberedID(1), now, now.addingTimeInterval(60), "生日", "就是今天"};
    NotificationRequest stale = NotificationService::request(plan, zone);
    stale.title = "旧";
    for (const bool staleFirst : {true, false}) {
        const auto pending = staleFirst ? std::vector{stale, NotificationService::request(plan, zone)}
                                        : std::vector{NotificationService::request(plan, zone), stale};
        EXPECT_EQ(NotificationService::diffPlans({plan}, pending, zone).add.size(), staleFirst ? 1u : 0u);
    }
}

// A failure half way is not rolled back. What was added before it stays pending, and the published
// count keeps the value of the last run that succeeded.
TEST(NotificationServiceTests, AFailedAdditionKeepsEarlierOnesAndTheCount) {
    ServiceFixture fixture;
    fixture.days = {reminderDay(90, 2)};
    fixture.service.reschedule();
    fixture.settle();
    ASSERT_EQ(fixture.service.pendingCount(), 1);

    fixture.days = reminderDays(5);
    // The counter stands at 1 after the first run, so addition 4 fails, the third of the five new
    // ones. Two are then pending, while the count still says 1.
    fixture.center.failingAddition = fixture.center.additions + 3;
    fixture.service.reschedule();
    fixture.settle();
    EXPECT_EQ(fixture.center.pending.size(), 2u);
    EXPECT_EQ(fixture.service.lastError(), "提醒排期失败：refused");
    EXPECT_EQ(fixture.service.pendingCount(), 1);
}

TEST(NotificationServiceTests, AStoreThatCannotBeReadIsReported) {
    ServiceFixture fixture;
    fixture.readFailure = "磁盘坏了";
    fixture.service.reschedule();
    fixture.settle();
    // The exception's own text follows the same prefix that a refused addition gets.
    EXPECT_EQ(fixture.service.lastError(), "提醒排期失败：磁盘坏了");
    EXPECT_EQ(fixture.center.additions, 0);
}

// The trigger's date fields are written in UTC whatever zone is passed in. At this instant it is
// still 7 March in New York and already 15:30 on 8 March in Kiritimati, so local fields would
// differ from the expected ones.
TEST(NotificationServiceTests, RequestsCarryTheFireInstantInEveryZone) {
    const UUID id = *UUID::parse("6f9619ff-8b86-d011-b42d-00c04fc964ff");
    const Date fire = Date::fromSecondsSince1970(1772933400);  // 2026-03-08 01:30:00 UTC
    for (const char* zoneName : {"UTC", "Asia/Shanghai", "America/New_York", "Pacific/Kiritimati"}) {
        SCOPED_TRACE(zoneName);
        const NotificationRequest request =
            NotificationService::request(ReminderPlan{id, fire, fire, "春节", "还有 3 天"}, *TimeZone::named(zoneName));
        // The prefix, the id in upper case and the fire time in whole seconds form the identifier.
        // The same day with another fire time therefore gets another request.
        EXPECT_EQ(request.identifier, "kelvo-event-6F9619FF-8B86-D011-B42D-00C04FC964FF-1772933400");
        EXPECT_EQ(request.userInfo, json::Value::object({{"eventID", "6F9619FF-8B86-D011-B42D-00C04FC964FF"}}));
        EXPECT_TRUE(request.sound);
        const auto& trigger = std::get<CalendarNotificationTrigger>(request.trigger);
        DateComponents expected;
        expected.year = 2026;
        expected.month = 3;
        expected.day = 8;
        expected.hour = 1;
        expected.minute = 30;
        expected.second = 0;
        EXPECT_EQ(trigger.components, expected);
        EXPECT_EQ(trigger.calendar, CalendarIdentifier::gregorian);
        EXPECT_EQ(trigger.timeZoneIdentifier, TimeZone::utc().identifier());
        EXPECT_FALSE(trigger.repeats);
        // Turning the trigger back into an instant must give the planned one exactly.
        EXPECT_EQ(fireDate(request.trigger, now), fire);
    }
}

TEST(NotificationServiceTests, PreviewAndAFailedStoreTouchNothing) {
    for (const bool preview : {true, false}) {
        SCOPED_TRACE(preview);
        ServiceFixture fixture;
        fixture.preview = preview;
        // The second pass switches preview off and fails the store instead, so the two conditions
        // are tested one at a time.
        fixture.storeFailed = !preview;
        fixture.days = {reminderDay(1, 3)};
        fixture.service.start();
        fixture.service.reschedule();
        fixture.settle();
        EXPECT_EQ(fixture.reads, 0);
        EXPECT_EQ(fixture.center.additions, 0);
        EXPECT_FALSE(fixture.service.rescheduling());
        if (preview) {
            EXPECT_EQ(fixture.center.delegate, nullptr);
            // Preview answers as if permission had been granted, without asking the centre.
            EXPECT_TRUE(fixture.service.requestAuthorization());
            EXPECT_EQ(fixture.center.authorizationRequests, 0);
            EXPECT_EQ(fixture.service.currentAuthorizationStatus(), Status::authorized);
            fixture.service.suspendForAccountTransition();
            // Even a suspension leaves the centre's requests alone in preview.
            EXPECT_EQ(fixture.center.removeAllPendingCalls, 0);
        }
    }
}

TEST(NotificationServiceTests, StartSuspendsWhileTheGuardBlocksWrites) {
    // One condition is set per pass, so each of the three has to be enough to suspend the service
    // by itself.
    for (const int blocker : {0, 1, 2}) {
        SCOPED_TRACE(blocker);
        ServiceFixture fixture;
        fixture.writesBlocked = blocker == 0;
        fixture.requiresRestart = blocker == 1;
        fixture.identityBlocks = blocker == 2;
        fixture.center.pending = {foreignRequest("other-app")};
        fixture.service.start();
        EXPECT_TRUE(fixture.service.suspended());
        EXPECT_EQ(fixture.center.delegate, nullptr);
        EXPECT_FALSE(fixture.service.hasRefreshTimer());
        // Suspending empties the centre completely, foreign requests included, unlike a run
        // without permission, which withdraws its own.
        EXPECT_TRUE(fixture.center.pending.empty());
        EXPECT_EQ(fixture.center.removeAllDeliveredCalls, 1);
        // Lifting the conditions does not wake the service: a suspension made at start holds for
        // later requests.
        fixture.writesBlocked = fixture.requiresRestart = fixture.identityBlocks = false;
        fixture.service.reschedule();
        fixture.settle();
        EXPECT_EQ(fixture.reads, 0);
    }
}

TEST(NotificationServiceTests, StartSchedulesNowAndEveryHour) {
    ServiceFixture fixture;
    fixture.days = {reminderDay(1, 3)};
    fixture.service.start();
    EXPECT_EQ(fixture.center.delegate, &fixture.service);
    fixture.settle();
    EXPECT_EQ(fixture.reads, 1);
    // settle() already moved the clock 2 seconds past the start, so a step of one hour passes the
    // hourly mark by the same 2 seconds, leaving the new run time to read the days.
    fixture.scheduler.advance(std::chrono::hours(1));
    EXPECT_EQ(fixture.reads, 2);
    fixture.scheduler.advance(std::chrono::hours(1));
    EXPECT_EQ(fixture.reads, 3);
}

TEST(NotificationServiceTests, AuthorizationAnswers) {
    struct Case {
        const char* what;
        bool grants;
        std::optional<std::string> error;
        bool result;
        std::optional<std::string> lastError;
        int reads;
    };
    // A grant starts a run, which also clears the old error. A plain refusal starts none and keeps
    // it. In the last row the centre would grant, but the reported error wins: the answer is false
    // and its text replaces the old one.
    const Case cases[] = {
        {"granted", true, std::nullopt, true, std::nullopt, 1},
        {"refused", false, std::nullopt, false, "earlier", 0},
        {"failed", true, "系统没有可用的通知服务，无法发送提醒。", false, "系统没有可用的通知服务，无法发送提醒。", 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ServiceFixture fixture;
        fixture.center.status = Status::notDetermined;
        fixture.center.grants = test.grants;
        fixture.center.authorizationError = test.error;
        fixture.service.setLastError(std::string("earlier"));
        fixture.days = {reminderDay(1, 3)};
        EXPECT_EQ(fixture.service.requestAuthorization(), test.result);
        fixture.settle();
        EXPECT_EQ(fixture.reads, test.reads);
        EXPECT_EQ(fixture.service.lastError(), test.lastError);
    }
}

// A request as it comes back from the centre. The tests vary the user info, as that is what names
// the day.
NotificationRequest delivered(const json::Value& userInfo) {
    NotificationRequest request = foreignRequest("kelvo-event-x");
    request.userInfo = userInfo;
    return request;
}

// The check is made when the notification arrives, since a day may have been trashed or its
// reminder switched off after scheduling. An unreadable id is answered like an unknown day.
TEST(NotificationServiceTests, OnlyAnActiveDayWithItsReminderOnIsPresented) {
    const UUID id = testing::numberedID(7);
    // The helper hands out a const event, so a copy is taken to be marked as deleted.
    Event trashed = *reminderDay(7, 3);
    trashed.setDeletedAt(now);
    struct Case {
        const char* what;
        json::Value userInfo;
        std::vector<EventReference> days;
        bool suspended;
        NotificationPresentation expected;
    };
    const json::Value info = json::Value::object({{"eventID", id.uuidString()}});
    const Case cases[] = {
        {"active, reminder on", info, {reminderDay(7, 3)}, false, NotificationPresentation::bannerAndSound},
        {"trashed", info, {std::make_shared<const Event>(trashed)}, false, NotificationPresentation::none},
        {"reminder off", info, {reminderDay(7, 3, false)}, false, NotificationPresentation::none},
        {"unknown day", info, {reminderDay(8, 3)}, false, NotificationPresentation::none},
        {"not a uuid", json::Value::object({{"eventID", "not-a-uuid"}}), {reminderDay(7, 3)}, false,
         NotificationPresentation::none},
        {"not text", json::Value::object({{"eventID", 7}}), {reminderDay(7, 3)}, false, NotificationPresentation::none},
        {"suspended", info, {reminderDay(7, 3)}, true, NotificationPresentation::none},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ServiceFixture fixture;
        fixture.days = test.days;
        if (test.suspended) fixture.service.suspendForAccountTransition();
        // Starts empty, so a handler that is not called fails the comparison instead of passing as
        // none.
        std::optional<NotificationPresentation> answer;
        fixture.service.willPresent(delivered(test.userInfo), [&](NotificationPresentation shown) { answer = shown; });
        fixture.settle();
        EXPECT_EQ(answer, test.expected);
    }
}

TEST(NotificationServiceTests, PresentationIsNoneWhenTheDaysCannotBeRead) {
    // The id passed below is valid, so the lookup does reach this throw, which must end as none
    // and not escape.
    const auto failing = []() -> std::vector<EventReference> { throw std::runtime_error("x"); };
    EXPECT_EQ(NotificationService::presentationOptions(testing::numberedID(1).uuidString(), failing),
              NotificationPresentation::none);
}

TEST(NotificationServiceTests, AClickSelectsAUuidDayAndAlwaysReschedules) {
    const UUID gone = testing::numberedID(42);
    struct Case {
        json::Value userInfo;
        std::vector<UUID> selected;
    };
    // The days list stays empty, so the first id belongs to no active day and is still passed on
    // for selection. Text that is not a UUID, or no id at all, selects nothing.
    for (const Case& test : {Case{json::Value::object({{"eventID", gone.uuidString()}}), {gone}},
                             Case{json::Value::object({{"eventID", "abc"}}), {}},
                             Case{json::Value::object(), {}}}) {
        SCOPED_TRACE(test.userInfo.dump());
        ServiceFixture fixture;
        bool completed = false;
        fixture.service.didReceive(delivered(test.userInfo), [&] { completed = true; });
        fixture.settle();
        // Completion has to be reported for unusable ids as well, and the click still leads to one
        // run.
        EXPECT_TRUE(completed);
        EXPECT_EQ(fixture.selected, test.selected);
        EXPECT_EQ(fixture.reads, 1);
    }
}

}  // namespace
}  // namespace kelvo
