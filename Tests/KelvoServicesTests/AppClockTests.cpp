/*
 * Checks when AppClock publishes a new time, which effects it runs and in what order, and when it
 * arms its midnight timer. Each test fixes the system zone and the wall clock, builds a
 * ClockHarness with the instant and zone the clock starts from, and then ticks, changes a setting
 * or raises a system event. The harness lists the effects as they run. Some work is put off to a
 * later turn of the event loop, so runQueuedCalls() has to run before a test looks at the complete
 * list.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "ClockTestSupport.hpp"
#include "KelvoCore/Support/Clock.hpp"

namespace kelvo {
namespace {

using testing::ClockHarness;
using testing::instant;
using testing::runQueuedCalls;

// What one counted tick leaves in the list, in order. Tests compare the whole list, so an effect
// that ran twice fails as surely as one that is missing.
const std::vector<std::string> tickEffects{"label", "widgets debounced", "reminders"};

TEST(AppClockTests, AnUnforcedTickCountsOnlyWhenTheDayTheZoneOrItsOffsetMoved) {
    struct Case {
        const char* name;
        const char* zone;
        const char* created;
        const char* ticked;
        bool counts;
    };
    // In Shanghai, eight hours ahead of UTC, 15:59Z is 23:59 on 10 March and 16:00Z is the first
    // minute of 11 March.
    const std::vector<Case> cases{
        {"same day, zone and offset", "Asia/Shanghai", "2026-03-10T01:00:00Z", "2026-03-10T15:59:00Z", false},
        {"next local day", "Asia/Shanghai", "2026-03-10T01:00:00Z", "2026-03-10T16:00:00Z", true},
        // 01:59 EST and 03:01 EDT on the same local day: only the offset moved.
        {"daylight saving begins", "America/New_York", "2026-03-08T06:59:00Z", "2026-03-08T07:01:00Z", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimeZone zone = *TimeZone::named(c.zone);
        TimeZone::ScopedSystemOverride systemZone(zone);
        // The tick reads this wall clock, while the harness is created with the earlier instant as
        // its stored time.
        const Clock::ScopedOverride wallClock(instant(c.ticked));
        ClockHarness harness(instant(c.created), zone);
        QSignalSpy published(harness.clock.get(), &AppClock::nowChanged);

        // The second tick finds the day, zone and offset already stored, so a case that counts
        // still publishes just once.
        harness.clock->tick(false);
        harness.clock->tick(false);
        runQueuedCalls();

        EXPECT_EQ(published.count(), c.counts ? 1 : 0);
        EXPECT_EQ(harness.clock->now(), instant(c.counts ? c.ticked : c.created));
        EXPECT_EQ(harness.effects, c.counts ? tickEffects : std::vector<std::string>{});
    }
}

// The day and zone stay the same here, so the tick is forced to make it count. The first check
// comes before the queued calls run and must not yet see the reminders.
TEST(AppClockTests, TheReminderRequestWaitsForALaterTurnOfTheEventLoop) {
    const TimeZone zone = *TimeZone::named("Asia/Shanghai");
    TimeZone::ScopedSystemOverride systemZone(zone);
    const Clock::ScopedOverride wallClock(instant("2026-03-10T02:00:00Z"));
    ClockHarness harness(instant("2026-03-10T01:00:00Z"), zone);

    harness.clock->tick(true);
    EXPECT_EQ(harness.effects, (std::vector<std::string>{"label", "widgets debounced"}));
    runQueuedCalls();
    EXPECT_EQ(harness.effects, tickEffects);
}

TEST(AppClockTests, MidnightIsArmedForTheNextDayStartOfTheStoredZone) {
    const TimeZone shanghai = *TimeZone::named("Asia/Shanghai");
    TimeZone::ScopedSystemOverride systemZone(shanghai);
    // 23:59:50 in Shanghai.
    const Clock::ScopedOverride wallClock(instant("2026-03-10T15:59:50Z"));
    ClockHarness harness(instant("2026-03-10T15:59:50Z"), shanghai);

    harness.clock->start();

    // Ten seconds after 23:59:50 in Shanghai, the start of 11 March there.
    EXPECT_EQ(harness.clock->midnight(), instant("2026-03-10T16:00:00Z"));
    const QTimer* midnight = harness.clock->midnightTimer();
    ASSERT_NE(midnight, nullptr);
    EXPECT_TRUE(midnight->isActive());
    EXPECT_TRUE(midnight->isSingleShot());
    // The timer runs in real time although the wall clock is fixed, so the remaining time is
    // checked as a range up to the ten seconds.
    EXPECT_GT(midnight->remainingTime(), 0);
    EXPECT_LE(midnight->remainingTime(), 10'000);
}

// The wall clock stands still and it is 10 March in both zones, so only the change of zone can
// make the tick count. Tokyo is an hour ahead of Shanghai, which moves midnight from 16:00Z to
// 15:00Z.
TEST(AppClockTests, PinningAZoneMakesTheNextUnforcedTickCountAndMovesMidnightIntoIt) {
    const TimeZone shanghai = *TimeZone::named("Asia/Shanghai");
    TimeZone::ScopedSystemOverride systemZone(shanghai);
    const Clock::ScopedOverride wallClock(instant("2026-03-10T12:00:00Z"));
    ClockHarness harness(instant("2026-03-10T12:00:00Z"), shanghai);
    harness.clock->start();
    ASSERT_EQ(harness.clock->midnight(), instant("2026-03-10T16:00:00Z"));
    // Runs whatever start() queued, so that effects seen later come from the setting alone.
    runQueuedCalls();
    ASSERT_TRUE(harness.effects.empty());

    harness.defaults.set("timeZoneIdentifier", "Asia/Tokyo");
    EXPECT_TRUE(harness.effects.empty()) << "the defaults observer ticks on a later turn";
    runQueuedCalls();

    EXPECT_EQ(harness.clock->timeZone().identifier(), "Asia/Tokyo");
    EXPECT_EQ(harness.effects, tickEffects);
    EXPECT_EQ(harness.clock->midnight(), instant("2026-03-10T15:00:00Z"));
}

// The wall clock is an hour past the stored time, on the same Berlin day and in the same offset.
// An unforced tick would change nothing, so effects and a new time show that the tick was forced.
TEST(AppClockTests, EachSystemEventForcesATickAndAnyOtherSettingDoesNot) {
    struct Case {
        const char* name;
        std::function<void(testing::ClockHarness&)> raise;
        bool counts;
    };
    const std::vector<Case> cases{
        {"time zone changed", [](ClockHarness& h) { emit h.events.timeZoneChanged(); }, true},
        {"clock set", [](ClockHarness& h) { emit h.events.clockChanged(); }, true},
        {"woke", [](ClockHarness& h) { emit h.events.didWake(); }, true},
        {"another setting", [](ClockHarness& h) { h.defaults.set("menuBarOnly", true); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimeZone zone = *TimeZone::named("Europe/Berlin");
        TimeZone::ScopedSystemOverride systemZone(zone);
        const Clock::ScopedOverride wallClock(instant("2026-03-10T12:00:00Z"));
        ClockHarness harness(instant("2026-03-10T11:00:00Z"), zone);
        harness.clock->start();
        runQueuedCalls();
        // Starting must not tick by itself, or its effects would be mistaken for those of the
        // event.
        ASSERT_TRUE(harness.effects.empty());

        c.raise(harness);
        runQueuedCalls();

        EXPECT_EQ(harness.effects, c.counts ? tickEffects : std::vector<std::string>{});
        EXPECT_EQ(harness.clock->now(), instant(c.counts ? "2026-03-10T12:00:00Z" : "2026-03-10T11:00:00Z"));
    }
}

// On an unchanged day the effects run but no new time is published, even though the wall clock is
// an hour ahead. Widgets are reloaded at once here, where a tick uses the debounced request.
TEST(AppClockTests, DataChangedRunsItsFourEffectsInOrderWithoutRearmingMidnight) {
    const TimeZone zone = *TimeZone::named("Asia/Shanghai");
    TimeZone::ScopedSystemOverride systemZone(zone);
    const Clock::ScopedOverride wallClock(instant("2026-03-10T12:00:00Z"));
    ClockHarness harness(instant("2026-03-10T11:00:00Z"), zone);
    harness.clock->start();
    runQueuedCalls();
    const QTimer* armed = harness.clock->midnightTimer();
    QSignalSpy published(harness.clock.get(), &AppClock::nowChanged);

    harness.clock->dataChanged();
    runQueuedCalls();

    EXPECT_EQ(harness.effects, (std::vector<std::string>{"label", "widgets now", "conflicts", "reminders"}));
    EXPECT_EQ(published.count(), 0);
    // The same timer object is taken as the sign that midnight was not armed again.
    EXPECT_EQ(harness.clock->midnightTimer(), armed);
}

TEST(AppClockTests, DataChangedOnANewDayStoresItAndRearmsMidnight) {
    const TimeZone zone = *TimeZone::named("Asia/Shanghai");
    TimeZone::ScopedSystemOverride systemZone(zone);
    ClockHarness harness(instant("2026-03-10T11:00:00Z"), zone);
    {
        // start() runs on the first day, and the block ends this override before the next day's
        // begins.
        const Clock::ScopedOverride wallClock(instant("2026-03-10T11:00:00Z"));
        harness.clock->start();
    }
    // 17:00Z is 01:00 on 11 March in Shanghai, so the next midnight is 16:00Z on 11 March.
    const Clock::ScopedOverride nextDay(instant("2026-03-10T17:00:00Z"));

    // No queued calls are run before the checks: the stored time and the midnight must be right as
    // soon as this returns.
    harness.clock->dataChanged();

    EXPECT_EQ(harness.clock->now(), instant("2026-03-10T17:00:00Z"));
    EXPECT_EQ(harness.clock->midnight(), instant("2026-03-11T16:00:00Z"));
}

TEST(AppClockTests, StartingTwiceLeavesOneHeartbeatAndOneSetOfObservers) {
    const TimeZone zone = *TimeZone::named("Asia/Shanghai");
    TimeZone::ScopedSystemOverride systemZone(zone);
    const Clock::ScopedOverride wallClock(instant("2026-03-10T12:00:00Z"));
    ClockHarness harness(instant("2026-03-10T11:00:00Z"), zone);

    harness.clock->start();
    harness.clock->start();
    runQueuedCalls();

    int heartbeats = 0;
    for (const QTimer* timer : harness.clock->findChildren<QTimer*>()) {
        // The midnight timer is single-shot and is left out, so only repeating timers count as
        // heartbeats.
        if (timer->isActive() && !timer->isSingleShot()) {
            ++heartbeats;
            EXPECT_EQ(timer->interval(), 30'000);
        }
    }
    EXPECT_EQ(heartbeats, 1);
    // A second set of observers would tick twice on this forced event and list the effects twice.
    emit harness.events.didWake();
    runQueuedCalls();
    EXPECT_EQ(harness.effects, tickEffects);
}

// The heartbeat must not ask ICU to detect the system zone at every beat: the zone read is kept
// until a notice that it may have moved, or for a minute at most.
TEST(AppClockTests, TheSystemZoneIsReadAgainOnANoticeOrAfterAMinute) {
    struct Case {
        const char* name;
        const char* tickedAt;
        std::function<void(ClockHarness&)> notice;
        const char* seenZone;
    };
    const auto ticks = [](ClockHarness& h) { h.clock->tick(false); };
    // The zone was read at 12:00:00, so at 59 seconds it is still kept and at 60 it is read again.
    // The notices come after one second, when only the notice itself can cause a new read.
    const std::vector<Case> cases{
        {"a heartbeat within the minute", "2026-03-10T12:00:59Z", ticks, "Asia/Shanghai"},
        {"a heartbeat a minute later", "2026-03-10T12:01:00Z", ticks, "Asia/Tokyo"},
        {"time zone changed", "2026-03-10T12:00:01Z", [](ClockHarness& h) { emit h.events.timeZoneChanged(); }, "Asia/Tokyo"},
        {"clock set", "2026-03-10T12:00:01Z", [](ClockHarness& h) { emit h.events.clockChanged(); }, "Asia/Tokyo"},
        {"woke", "2026-03-10T12:00:01Z", [](ClockHarness& h) { emit h.events.didWake(); }, "Asia/Tokyo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimeZone shanghai = *TimeZone::named("Asia/Shanghai");
        TimeZone::ScopedSystemOverride systemZone(shanghai);
        const Clock::ScopedOverride wallClock(instant("2026-03-10T12:00:00Z"));
        ClockHarness harness(instant("2026-03-10T12:00:00Z"), shanghai);
        harness.clock->start();
        runQueuedCalls();

        // Set only after the clock has started with Shanghai; otherwise there would be no older
        // zone for it to keep.
        TimeZone::ScopedSystemOverride moved(*TimeZone::named("Asia/Tokyo"));
        // The minute passes on the overridden wall clock, so the test does not wait.
        const Clock::ScopedOverride later(instant(c.tickedAt));
        c.notice(harness);
        runQueuedCalls();

        EXPECT_EQ(harness.clock->timeZone().identifier(), c.seenZone);
    }
}

}  // namespace
}  // namespace kelvo
