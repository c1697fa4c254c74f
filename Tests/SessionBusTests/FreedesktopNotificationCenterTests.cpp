/*
 * Drives the notification centre over a real session bus: requests go in through its public calls,
 * wait in a file until due and reach a fake server, whose signals come back to a recording
 * delegate. The tests of reminder timers put fake systemd commands first on PATH and compare the
 * logged command lines with what the centre was asked to do or still holds. The centre works
 * through the event loop of the test's thread, so a test has to run that loop before it looks at
 * results. The fakes own well-known bus names, so each must be gone before another of its kind can
 * take over.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sys/stat.h>

#include <QProcess>

#include "FakeNotificationServer.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoPlatform/Notifications/FreedesktopNotificationCenter.hpp"
#include "KelvoPlatform/Notifications/ReminderDelivery.hpp"
#include "KelvoPlatform/Notifications/SystemdReminderTimers.hpp"
#include "ScopedEnvironment.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

using testing::FakeNotificationServer;
using testing::processEventsFor;
using testing::processEventsUntil;

// Expected back from the server as the icon and as the desktop-entry hint.
const std::string bundleID = "com.kelvo.preview";

// Builds a request that fires at the calendar fields of `fire` in UTC, so neither the machine's
// zone nor its daylight saving shifts the expected times. Era, week of year, weekday and leap
// month are cleared, so the trigger does not carry them as further conditions on the date.
NotificationRequest reminderAt(const std::string& identifier, Date fire, std::string body = "还有 3 天") {
    NotificationRequest request;
    request.identifier = identifier;
    request.title = "生日";
    request.body = std::move(body);
    request.sound = true;
    request.userInfo = json::Value::object({{"eventID", "6F9619FF-8B86-D011-B42D-00C04FC964FF"}});
    CalendarNotificationTrigger trigger;
    trigger.components = Calendar(CalendarIdentifier::gregorian, TimeZone::utc()).components(fire);
    trigger.components.era.reset();
    trigger.components.weekOfYear.reset();
    trigger.components.weekday.reset();
    trigger.components.isLeapMonth.reset();
    trigger.timeZoneIdentifier = TimeZone::utc().identifier();
    request.trigger = trigger;
    return request;
}

// Records what the centre hands its delegate.
struct RecordingDelegate : NotificationCenterDelegate {
    NotificationPresentation answer = NotificationPresentation::bannerAndSound;
    std::vector<NotificationRequest> presented;
    std::vector<NotificationRequest> received;

    void willPresent(const NotificationRequest& request, std::function<void(NotificationPresentation)> done) override {
        presented.push_back(request);
        // Answered within the call, so the centre has the decision without another turn of the
        // event loop.
        done(answer);
    }
    void didReceive(const NotificationRequest& request, std::function<void()> done) override {
        received.push_back(request);
        done();
    }
};

// What one test's centres share: the file and whether the application counts as in front. The
// centre's callback captures this fixture, so the fixture must outlive its centres, and a change
// to `active` is seen at the next question. Calling center() again gives a second centre over the
// same file, which is how a restart is played. `folder` is declared before `file` because the path
// is made from it.
struct CenterFixture {
    testing::TemporaryFolder folder;
    std::filesystem::path file = folder.file("Kelvo/notifications.json");
    bool active = false;

    std::unique_ptr<FreedesktopNotificationCenter> center(ReminderTimers* timers = nullptr) {
        return std::make_unique<FreedesktopNotificationCenter>(
            file, FreedesktopNotifier(QDBusConnection::sessionBus(), bundleID), [this] { return active; }, timers);
    }
};

// Runs once for a server that takes markup and once for one that does not, since the body must
// arrive differently.
TEST(FreedesktopNotificationCenterTests, ADueRequestIsShownOnceAsText) {
    for (const bool takesMarkup : {true, false}) {
        SCOPED_TRACE(takesMarkup);
        // Destroyed at the end of each round, which frees the bus name and the connection name
        // "server" for the next.
        FakeNotificationServer server(QStringLiteral("server"), takesMarkup);
        ASSERT_TRUE(server.registered());
        CenterFixture fixture;
        auto center = fixture.center();
        EXPECT_TRUE(center->requestAuthorization());
        EXPECT_EQ(center->authorizationStatus(), NotificationAuthorizationStatus::authorized);
        center->add(reminderAt("kelvo-event-a", Clock::now().addingTimeInterval(2), "<b>x</b> & y"));
        processEventsFor(1000);
        EXPECT_TRUE(server.shown().empty()) << "not before its time";
        ASSERT_TRUE(processEventsUntil([&] { return !server.shown().empty(); }, 5000));
        // Runs on for more than a second after the showing, so that a second one would be caught
        // by the size check.
        processEventsFor(1200);

        const auto shown = server.shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].appName, "Kelvo");
        EXPECT_EQ(shown[0].icon, QString::fromStdString(bundleID));
        EXPECT_EQ(shown[0].summary, "生日");
        // A server with body-markup would read <b> as a tag, so the text must come escaped; one
        // without it would show the escapes themselves, so the text must come as it was.
        EXPECT_EQ(shown[0].body, takesMarkup ? "&lt;b&gt;x&lt;/b&gt; &amp; y" : "<b>x</b> & y");
        // Actions come in pairs of key and label, so this is a single action. Its key "default" is
        // what the click tests send back.
        EXPECT_EQ(shown[0].actions, (QStringList{"default", "查看"}));
        EXPECT_EQ(shown[0].hints.value("desktop-entry").toString(), QString::fromStdString(bundleID));
        EXPECT_EQ(shown[0].hints.value("sound-name").toString(), "message-new-instant");
        EXPECT_TRUE(center->pendingRequests().empty());
        // Masked to the permission bits and compared exactly: owner read and write, with nothing
        // for group or others.
        EXPECT_EQ(std::filesystem::status(fixture.file).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
}

// Sends the same click from two connections, of which just one owns the server's name, and then
// once more after the notification is closed.
TEST(FreedesktopNotificationCenterTests, OnlyTheServersClickReachesTheDelegate) {
    FakeNotificationServer server(QStringLiteral("server"), false);
    QDBusConnection impostor = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("impostor"));
    CenterFixture fixture;
    auto center = fixture.center();
    RecordingDelegate delegate;
    center->setDelegate(&delegate);
    // Five seconds in the past, so it is due as soon as the event loop runs.
    const NotificationRequest request = reminderAt("kelvo-event-a", Clock::now().addingTimeInterval(-5));
    center->add(request);
    ASSERT_TRUE(processEventsUntil([&] { return !server.shown().empty(); }, 3000));
    // The fake's first id, 100 + 1; it is this request's, as nothing else was shown on this
    // server.
    const quint32 id = 101;

    FakeNotificationServer::sendSignal(impostor, "ActionInvoked", {id, QStringLiteral("default")});
    processEventsFor(300);
    EXPECT_TRUE(delegate.received.empty()) << "a sender that does not own the server's name";
    server.sendActionInvoked(id, QStringLiteral("default"));
    ASSERT_TRUE(processEventsUntil([&] { return !delegate.received.empty(); }, 3000));
    // The user info has to survive the way through the centre, as it tells the application which
    // event was clicked.
    EXPECT_EQ(delegate.received.front().userInfo, request.userInfo);
    EXPECT_TRUE(delegate.presented.empty()) << "the application was not in front";

    // The click after this uses the same id from the rightful sender, so a second delivery could
    // only come from a centre that still remembers the id.
    server.sendClosed(id);
    processEventsFor(300);
    server.sendActionInvoked(id, QStringLiteral("default"));
    processEventsFor(300);
    EXPECT_EQ(delegate.received.size(), 1u) << "a closed notification is forgotten";
    QDBusConnection::disconnectFromBus(QStringLiteral("impostor"));
}

TEST(FreedesktopNotificationCenterTests, InFrontTheDelegateDecides) {
    FakeNotificationServer server(QStringLiteral("server"), false);
    for (const auto answer : {NotificationPresentation::none, NotificationPresentation::bannerAndSound}) {
        CenterFixture fixture;
        fixture.active = true;
        auto center = fixture.center();
        RecordingDelegate delegate;
        delegate.answer = answer;
        center->setDelegate(&delegate);
        // One server serves both rounds, so the count is compared with what it was before: the
        // difference is 0 for `none` and 1 for the banner.
        const std::size_t before = server.shown().size();
        center->add(reminderAt("kelvo-event-a", Clock::now().addingTimeInterval(-1)));
        ASSERT_TRUE(processEventsUntil([&] { return !delegate.presented.empty(); }, 3000));
        // The delegate is asked before anything goes to the server, so the call to the server
        // needs a little longer to arrive.
        processEventsFor(200);
        EXPECT_EQ(server.shown().size() - before, answer == NotificationPresentation::none ? 0u : 1u);
        EXPECT_TRUE(center->pendingRequests().empty()) << "delivered either way";
    }
}

// A first centre takes three requests and ends without running the event loop; a second one on the
// same file then has to sort out which are still worth showing.
TEST(FreedesktopNotificationCenterTests, MissedRequestsAreShownAtTheNextStartWhenUnderADayOld) {
    FakeNotificationServer server(QStringLiteral("server"), false);
    CenterFixture fixture;
    const Date now = Clock::now();
    {
        // With the clock three days back, all three requests lie ahead when they are added: by 71,
        // 24 and 73 hours. The override ends with the block, and for the second centre the first
        // two are overdue by one hour and by two days.
        const Clock::ScopedOverride earlier(now.addingTimeInterval(-3 * 86400));
        auto center = fixture.center();
        center->add(reminderAt("kelvo-event-hour", now.addingTimeInterval(-3600)));
        center->add(reminderAt("kelvo-event-twodays", now.addingTimeInterval(-2 * 86400)));
        center->add(reminderAt("kelvo-event-later", now.addingTimeInterval(3600)));
    }
    auto second = fixture.center();
    EXPECT_EQ(second->pendingRequests().size(), 3u) << "a second centre sees the same file";
    ASSERT_TRUE(processEventsUntil([&] { return !server.shown().empty(); }, 3000));
    // Leaves time for the request two days old to appear wrongly before the count is checked.
    processEventsFor(300);
    ASSERT_EQ(server.shown().size(), 1u);
    std::vector<std::string> left;
    for (const auto& request : second->pendingRequests()) left.push_back(request.identifier);
    // The hour-old request was delivered and the one two days old was dropped without being shown,
    // so just the future one remains.
    EXPECT_EQ(left, std::vector<std::string>{"kelvo-event-later"});

    second->removeAllDeliveredNotifications();
    processEventsUntil([&] { return !server.closed().empty(); }, 3000);
    // The server showed one notification, so the id to close is its first, 101.
    EXPECT_EQ(server.closed(), std::vector<quint32>{101});
}

// No fake server is created here, so the bus has no owner for the notification name unless the
// surrounding session provides one.
TEST(FreedesktopNotificationCenterTests, WithoutAServerNothingIsAuthorizedOrLost) {
    CenterFixture fixture;
    auto center = fixture.center();
    try {
        center->requestAuthorization();
        FAIL() << "authorized";
    } catch (const NotificationCenterError& error) {
        EXPECT_STREQ(error.what(), "系统没有可用的通知服务，无法发送提醒。");
    }
    // The failed request is not kept as a denial, so the application may ask again once a server
    // is there.
    EXPECT_EQ(center->authorizationStatus(), NotificationAuthorizationStatus::notDetermined);
    center->add(reminderAt("kelvo-event-a", Clock::now().addingTimeInterval(-1)));
    processEventsFor(300);
    EXPECT_EQ(center->pendingRequests().size(), 1u) << "kept for a server that comes later";
    // The time is in milliseconds: more than 50 seconds must be left although the request is
    // already overdue.
    EXPECT_GT(center->timer().remainingTime(), 50'000) << "tried again at the next wake, not in a busy loop";
}

// The centre learns of a server from the bus's signals, not by asking at each wake: a request
// kept for want of a server goes out as soon as one comes, not at the next wake a minute later.
TEST(FreedesktopNotificationCenterTests, ARequestKeptForWantOfAServerGoesOutWhenOneComes) {
    CenterFixture fixture;
    auto center = fixture.center();
    center->add(reminderAt("kelvo-event-a", Clock::now().addingTimeInterval(-1)));
    processEventsFor(300);
    ASSERT_EQ(center->pendingRequests().size(), 1u);

    // Created only after the request has been tried and kept, so the centre has to notice the name
    // being taken.
    FakeNotificationServer server(QStringLiteral("server"), false);
    ASSERT_TRUE(server.registered());
    // Five seconds is well short of the minute to the next wake, so a centre that waited for its
    // timer would fail here.
    EXPECT_TRUE(processEventsUntil([&] { return !server.shown().empty(); }, 5000));
    EXPECT_TRUE(center->pendingRequests().empty());
}

// Holds back the answer to Notify, which carries the id, and checks both that the centre's thread
// stays free and that the id is still used when it comes late.
TEST(FreedesktopNotificationCenterTests, ASlowServerHoldsNobodyAndItsLateAnswerCounts) {
    FakeNotificationServer server(QStringLiteral("server"), false);
    server.hold();
    CenterFixture fixture;
    auto center = fixture.center();
    RecordingDelegate delegate;
    center->setDelegate(&delegate);
    center->add(reminderAt("kelvo-event-a", Clock::now().addingTimeInterval(-1)));
    ASSERT_TRUE(processEventsUntil([&] { return !server.shown().empty(); }, 3000));
    // The fake records the call before it waits, so shown() is filled while answered() is still 0.
    // Reaching this line means the event loop kept turning in between.
    EXPECT_EQ(server.answered(), 0u) << "the centre went on while the server kept its answer";

    server.letGo();
    ASSERT_TRUE(processEventsUntil([&] { return server.answered() == 1; }, 3000));
    // The fake counts the answer before its slot returns, so the reply may still be on its way.
    // This gives the centre time to learn the id before the click arrives.
    processEventsFor(200);
    server.sendActionInvoked(101, QStringLiteral("default"));
    EXPECT_TRUE(processEventsUntil([&] { return !delegate.received.empty(); }, 3000)) << "the late id was kept";
}

// Covers the gap in which a notification is on screen but the centre has no id for it yet.
TEST(FreedesktopNotificationCenterTests, ANotificationAnsweredAfterTheWithdrawalIsClosed) {
    FakeNotificationServer server(QStringLiteral("server"), false);
    server.hold();
    CenterFixture fixture;
    auto center = fixture.center();
    center->add(reminderAt("kelvo-event-a", Clock::now().addingTimeInterval(-1)));
    ASSERT_TRUE(processEventsUntil([&] { return !server.shown().empty(); }, 3000));
    // With the answer held there is no id to close, so the centre has to remember the withdrawal
    // and send CloseNotification when 101 finally comes.
    center->removeAllDeliveredNotifications();
    server.letGo();
    EXPECT_TRUE(processEventsUntil([&] { return !server.closed().empty(); }, 3000));
    EXPECT_EQ(server.closed(), std::vector<quint32>{101});
}

// Owns the user manager's name on the bus while it lives, so the timers find one running.
struct UserManager {
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("manager"));
    // Initialised from `bus`, so it must stay declared after it.
    bool present = bus.registerService(QStringLiteral("org.freedesktop.systemd1"));

    ~UserManager() { leave(); }
    void leave() {
        // Makes a second call harmless: a test may leave early, and the destructor then finds
        // `present` false and does nothing.
        if (!std::exchange(present, false)) return;
        bus.unregisterService(QStringLiteral("org.freedesktop.systemd1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("manager"));
    }
};

// Fake systemd-run and systemctl first on PATH, each writing its arguments as one line. Once held,
// the next one to run waits (at most two seconds) until it is let go before it writes.
struct FakeSystemd {
    testing::TemporaryFolder folder;
    // The fakes run as processes of their own, so the log and the two switches are files: `held`
    // makes a command wait and `gate` ends the wait.
    std::filesystem::path log = folder.file("calls.txt");
    std::filesystem::path held = folder.file("held");
    std::filesystem::path gate = folder.file("gate");
    // The folder goes in front of the existing PATH, so the fakes are found before real commands
    // while the scripts can still find sleep and rm.
    ScopedEnvironment path{"PATH", folder.path().string() + ":" + std::getenv("PATH")};

    FakeSystemd() {
        for (const char* name : {"systemd-run", "systemctl"}) {
            const std::filesystem::path script = folder.file(name);
            // The loop makes at most 40 rounds of 0.05 seconds, which is the two seconds. Removing
            // `held` afterwards makes just the first command wait. The log line is appended after
            // the wait, so a held command is not in calls() yet. As `gate` is not removed, hold()
            // has no effect after letGo() on the same object.
            std::ofstream(script) << "#!/bin/sh\nn=0\nwhile [ -e '" << held.string() << "' ] && [ ! -e '" << gate.string()
                                  << "' ] && [ $n -lt 40 ]; do sleep 0.05; n=$((n+1)); done\nrm -f '" << held.string()
                                  << "'\necho \"" << name << " $*\" >> '" << log.string() << "'\n";
            std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        }
    }
    void hold() const { std::ofstream{held}; }
    void letGo() const { std::ofstream{gate}; }
    // Gives an empty list as long as no command has run, since the log does not exist until then.
    std::vector<std::string> calls() const {
        std::vector<std::string> lines;
        std::ifstream input(log);
        for (std::string line; std::getline(input, line);) lines.push_back(line);
        return lines;
    }
};

// The line the fake logs for a start. The script joins its arguments with spaces, so the
// comparison checks their text and order but not where one argument ends and the next begins.
std::string unitStarted(const std::string& unit, const char* at, const char* identifier) {
    return "systemd-run --user --unit=" + unit + " --on-calendar=" + at +
           " --timer-property=AccuracySec=1s --collect /opt/kelvo/Kelvo --deliver-reminder " + identifier;
}

// Timer and service are stopped by one command, so a removal counts as one line in the log.
std::string unitStopped(const std::string& unit) {
    return "systemctl --user stop " + unit + ".timer " + unit + ".service";
}

// Until every queued unit change has run; whether they all did in time.
bool settle(const SystemdReminderTimers& timers) {
    // Tests call this before they read the log for a result, as the commands run on after the
    // centre's calls have returned.
    return processEventsUntil([&] { return timers.idle(); }, 10000);
}

// Follows the log through one sequence of changes, then checks that the same kind of change starts
// no unit once the user manager has gone.
TEST(FreedesktopNotificationCenterTests, UnitsFollowAddsMovesAndRemovals) {
    FakeSystemd systemd;
    UserManager manager;
    ASSERT_TRUE(manager.present);
    SystemdReminderTimers timers(QDBusConnection::sessionBus(), QStringLiteral("/opt/kelvo/Kelvo"));
    CenterFixture fixture;
    auto center = fixture.center(&timers);
    const Date fire = Date::fromSecondsSince1970(4102444800);  // 2100-01-01 00:00:00 UTC
    const std::string unitA = SystemdReminderTimers::unitName("kelvo-event-a");
    const std::string unitB = SystemdReminderTimers::unitName("kelvo-event-b");
    // Whatever the identifier, the name is expected to be the prefix and 16 more characters.
    EXPECT_EQ(unitA.size(), std::string("kelvo-reminder-").size() + 16);

    center->add(reminderAt("kelvo-event-a", fire));
    center->add(reminderAt("kelvo-event-a", fire, "另一句"));  // same time: the unit stays
    // A unit's time is fixed when it is started, so a move shows up as a stop followed by a start.
    // Ninety seconds on from midnight gives the expected 00:01:30.
    center->add(reminderAt("kelvo-event-a", fire.addingTimeInterval(90)));
    center->add(reminderAt("kelvo-event-b", fire));
    // Only b has a unit to stop; the unknown identifier must leave no line in the log.
    center->removePendingRequests({"kelvo-event-b", "kelvo-event-unknown"});
    center->removeAllPendingRequests();
    ASSERT_TRUE(settle(timers));
    // The list is compared in order. Five changes make these six lines: start a, stop and start a
    // for the move, start b, stop b, stop a. The add with the same time makes none.
    EXPECT_EQ(systemd.calls(), (std::vector<std::string>{
                                   unitStarted(unitA, "2100-01-01 00:00:00 UTC", "kelvo-event-a"),
                                   unitStopped(unitA),
                                   unitStarted(unitA, "2100-01-01 00:01:30 UTC", "kelvo-event-a"),
                                   unitStarted(unitB, "2100-01-01 00:00:00 UTC", "kelvo-event-b"),
                                   unitStopped(unitB),
                                   unitStopped(unitA),
                               }));

    manager.leave();
    center->add(reminderAt("kelvo-event-c", fire));
    ASSERT_TRUE(settle(timers));
    EXPECT_EQ(systemd.calls().size(), 6u) << "no user manager, no unit";
}

// Checks a batch that fails halfway: what came before the refused request stays done, in the file
// and in the units alike, and what came after it is not touched.
TEST(FreedesktopNotificationCenterTests, AChangeWithdrawsThenAddsUpToTheFirstRefusal) {
    FakeSystemd systemd;
    UserManager manager;
    ASSERT_TRUE(manager.present);
    SystemdReminderTimers timers(QDBusConnection::sessionBus(), QStringLiteral("/opt/kelvo/Kelvo"));
    CenterFixture fixture;
    auto center = fixture.center(&timers);
    const Date fire = Date::fromSecondsSince1970(4102444800);  // 2100-01-01 00:00:00 UTC
    center->add(reminderAt("kelvo-event-a", fire));
    center->add(reminderAt("kelvo-event-b", fire));
    ASSERT_TRUE(settle(timers));
    // The two starts from the preparation are cut off by this count, so that the later comparison
    // sees the batch alone.
    const std::size_t callsBefore = systemd.calls().size();
    // Its calendar fields are valid, but its time zone does not exist, so no moment can be worked
    // out from them.
    NotificationRequest nowhere = reminderAt("kelvo-event-nowhere", fire);
    std::get<CalendarNotificationTrigger>(nowhere.trigger).timeZoneIdentifier = "Nowhere/Else";

    try {
        // In order: a is withdrawn, b moves by 90 seconds, c is added, `nowhere` is refused, and d
        // behind it is not reached.
        center->changePendingRequests({"kelvo-event-a"},
                                      {reminderAt("kelvo-event-b", fire.addingTimeInterval(90)),
                                       reminderAt("kelvo-event-c", fire), nowhere, reminderAt("kelvo-event-d", fire)});
        FAIL() << "a request without a time was taken";
    } catch (const NotificationCenterError& error) {
        EXPECT_STREQ(error.what(), "提醒的时间无效。");
    }
    ASSERT_TRUE(settle(timers));
    std::vector<std::string> stored;
    // Reads through a fresh centre, so the answer comes from the file and not from what the first
    // centre has in memory.
    for (const auto& request : fixture.center()->pendingRequests()) stored.push_back(request.identifier);
    EXPECT_EQ(stored, (std::vector<std::string>{"kelvo-event-b", "kelvo-event-c"})) << "as the file holds it";
    const auto calls = systemd.calls();
    const std::string unitB = SystemdReminderTimers::unitName("kelvo-event-b");
    EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(callsBefore), calls.end()),
              (std::vector<std::string>{
                  unitStopped(SystemdReminderTimers::unitName("kelvo-event-a")),
                  unitStopped(unitB),
                  unitStarted(unitB, "2100-01-01 00:01:30 UTC", "kelvo-event-b"),
                  unitStarted(SystemdReminderTimers::unitName("kelvo-event-c"), "2100-01-01 00:00:00 UTC", "kelvo-event-c"),
              }));

    CenterFixture unwritable;
    // A directory in the file's place makes the write fail, whatever rights the test runs with.
    std::filesystem::create_directories(unwritable.file);
    try {
        unwritable.center(&timers)->changePendingRequests({}, {reminderAt("kelvo-event-e", fire)});
        FAIL() << "the write failed unnoticed";
    } catch (const NotificationCenterError& error) {
        EXPECT_STREQ(error.what(), "提醒未能保存。");
    }
    ASSERT_TRUE(settle(timers));
    // The count is unchanged, so the file has to be written before any unit is started; the other
    // order would leave a timer for a reminder nobody stored.
    EXPECT_EQ(systemd.calls().size(), calls.size()) << "no unit for a request the file does not hold";
}

// The units the fake's log leaves, each with its calendar time, replaying starts and stops in order.
std::map<std::string, std::string> unitsAfter(const std::vector<std::string>& calls) {
    // Captures the unit name and the calendar time up to "UTC", such as "2100-01-01 00:00:00 UTC".
    // That is the form the test expects from calendarSpec(), so the two can be compared as text.
    static const std::regex started("^systemd-run --user --unit=(\\S+) --on-calendar=(.+ UTC) ");
    // Captures the name without ".timer", so that it matches the key stored at the start.
    static const std::regex stopped("^systemctl --user stop (\\S+)\\.timer ");
    std::map<std::string, std::string> units;
    for (const std::string& call : calls) {
        std::smatch match;
        if (std::regex_search(call, match, started)) {
            // A start for a unit still in the map means its stop is missing or came too late,
            // which the final map alone would not show.
            EXPECT_FALSE(units.count(match[1])) << "started twice: " << call;
            units[match[1]] = match[2];
        } else if (std::regex_search(call, match, stopped)) {
            units.erase(match[1]);
        }
    }
    return units;
}

// Queues many unit changes while the first command is held, to show that the centre's call does
// not wait for them and that their order still gives the right end state.
TEST(FreedesktopNotificationCenterTests, ABurstOfUnitChangesWaitsForNoProcessAndEndsAsTheFileHoldsIt) {
    FakeSystemd systemd;
    UserManager manager;
    ASSERT_TRUE(manager.present);
    SystemdReminderTimers timers(QDBusConnection::sessionBus(), QStringLiteral("/opt/kelvo/Kelvo"));
    CenterFixture fixture;
    auto center = fixture.center(&timers);
    const Date fire = Date::fromSecondsSince1970(4102444800);  // 2100-01-01 00:00:00 UTC
    // Each index has a day of its own, so no two requests share a time and a mixed-up unit would
    // show. `shift` moves a request by seconds within its day.
    const auto at = [&](int index, double shift) {
        return reminderAt("kelvo-event-" + std::to_string(index), fire.addingTimeInterval(index * 86400 + shift));
    };
    std::vector<NotificationRequest> before;
    for (int index = 0; index < 60; ++index) before.push_back(at(index, 0));
    center->changePendingRequests({}, before);
    ASSERT_TRUE(settle(timers));
    ASSERT_EQ(systemd.calls().size(), 60u);

    // 40 move (a stop and a start each), 20 go and 20 come: 120 processes.
    std::vector<std::string> gone;
    std::vector<NotificationRequest> after;
    for (int index = 0; index < 40; ++index) after.push_back(at(index, 3600));
    for (int index = 40; index < 60; ++index) gone.push_back("kelvo-event-" + std::to_string(index));
    for (int index = 60; index < 80; ++index) after.push_back(at(index, 0));
    // Held before the change, so the first command it starts cannot finish and reach the log in
    // the meantime.
    systemd.hold();
    center->changePendingRequests(gone, after);
    EXPECT_EQ(systemd.calls().size(), 60u) << "the change waited for a process";
    // Well inside the two seconds the fake waits by itself; a much longer pause would let the held
    // command go on and break the next check.
    processEventsFor(300);
    EXPECT_EQ(systemd.calls().size(), 60u) << "the first process is still held";
    EXPECT_FALSE(timers.idle());

    systemd.letGo();
    ASSERT_TRUE(settle(timers));
    // The 60 starts from before and the 120 commands of this change: 40 × 2 + 20 + 20.
    EXPECT_EQ(systemd.calls().size(), 180u);
    std::map<std::string, std::string> expected;
    for (const NotificationRequest& request : center->pendingRequests()) {
        const auto trigger = std::get<CalendarNotificationTrigger>(request.trigger);
        // Turns the stored fields back into a moment with the calendar and zone that reminderAt
        // used, so the expected text comes from what the centre holds and not from the test's own
        // input.
        const Date time = *Calendar(CalendarIdentifier::gregorian, TimeZone::utc()).date(trigger.components);
        expected[SystemdReminderTimers::unitName(request.identifier)] = SystemdReminderTimers::calendarSpec(time);
    }
    // The 40 that moved and the 20 that came; the 20 that went must be missing.
    EXPECT_EQ(expected.size(), 60u);
    EXPECT_EQ(unitsAfter(systemd.calls()), expected);
}

// Lets the running application and a separate delivery program compete for requests in one file,
// each of them winning once.
TEST(FreedesktopNotificationCenterTests, ARequestIsShownOnceWhicheverProcessTakesItFirst) {
    FakeNotificationServer server(QStringLiteral("server"), false);
    CenterFixture fixture;
    // Runs the delivery program and returns its exit code. execute() blocks this thread, so the
    // centre cannot act meanwhile, while the fake server can still answer the program from its own
    // thread.
    const auto deliver = [&](const std::string& identifier) {
        return QProcess::execute(QStringLiteral(KELVO_DELIVER_REMINDER),
                                 {QString::fromStdString(fixture.file.string()), QString::fromStdString(bundleID),
                                  QString::fromStdString(identifier)});
    };
    auto center = fixture.center();
    center->add(reminderAt("kelvo-event-timer", Clock::now().addingTimeInterval(3)));
    center->add(reminderAt("kelvo-event-app", Clock::now().addingTimeInterval(-1)));
    ASSERT_TRUE(processEventsUntil([&] { return server.shown().size() == 1; }, 3000));

    EXPECT_EQ(deliver("kelvo-event-app"), 1) << "the application showed it already";
    // The program takes this request before the centre's event loop gets another turn, so the
    // centre must later find it gone.
    EXPECT_EQ(deliver("kelvo-event-timer"), 0);
    EXPECT_EQ(server.shown().size(), 2u);
    // Runs past the three seconds after which the request falls due, so the centre wakes for it if
    // it still means to.
    processEventsFor(4000);
    EXPECT_EQ(server.shown().size(), 2u) << "the application does not show the timer's again";
}

}  // namespace
}  // namespace kelvo

#include "moc_FakeNotificationServer.cpp"
