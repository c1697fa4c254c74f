/*
 * Measures how long the calling thread is held when 60 pending reminders move at once. The
 * notification center passes its requests on to the systemd timers, and the commands that follow
 * end up as lines in a log kept by FakeUserManager. The benchmark turns the event loop and counts
 * those lines to learn when a round is done. The application object must exist first, then the
 * fake manager, then the timers that use its bus.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>

#include "KelvoCore/Support/Calendar.hpp"
#include "KelvoPlatform/Notifications/FreedesktopNotificationCenter.hpp"
#include "KelvoPlatform/Notifications/SystemdReminderTimers.hpp"

namespace kelvo {
namespace {

using Clock = std::chrono::steady_clock;

void ensureApplication() {
    static int argc = 1;
    static char name[] = "ReminderTimersBenchmarks";
    // Static, because the application object goes on referring to these after the function has
    // returned.
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// A private bus where a stand-in owns the user manager's name, and fake systemd-run and
// systemctl first on PATH that only log their arguments.
class FakeUserManager {
public:
    FakeUserManager() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-timers-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        folder_ = pattern;
        for (const char* name : {"systemd-run", "systemctl"}) {
            const auto script = folder_ / name;
            // "$*" joins all arguments into one line, so each call adds exactly one line as long
            // as no argument holds a line break. Appending keeps the earlier calls, which the
            // running count relies on.
            std::ofstream(script) << "#!/bin/sh\necho \"$*\" >> '" << log().string() << "'\n";
            // The owner needs the execute permission, or the lookup on PATH would not run the
            // script.
            std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        }
        oldPath_ = std::getenv("PATH");
        // Putting the folder in front makes the two names resolve to the scripts, while
        // dbus-daemon is still found in the rest of PATH.
        setenv("PATH", (folder_.string() + ":" + oldPath_).c_str(), 1);
        const auto configuration = folder_ / "bus.conf";
        std::ofstream(configuration) << "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                                        "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                        "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>";
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                       QStringLiteral("--config-file=") + QString::fromStdString(configuration.string())});
        // The daemon prints its address once it listens. If it fails to start or stays silent for
        // five seconds, the constructor returns with client_ unconnected, which ready() reports as
        // false.
        while (!daemon_.canReadLine()) {
            if (!daemon_.waitForReadyRead(5000)) return;
        }
        const QString address = QString::fromUtf8(daemon_.readLine()).trimmed();
        // Qt keeps the connection under its name after this temporary is gone, so the service
        // stays registered until the destructor disconnects it.
        QDBusConnection::connectToBus(address, QStringLiteral("bench-manager"))
            .registerService(QStringLiteral("org.freedesktop.systemd1"));
        client_ = QDBusConnection::connectToBus(address, QStringLiteral("bench-client"));
    }
    ~FakeUserManager() {
        // The member's handle is let go first, since a connection stays open while handles to it
        // remain. The daemon is stopped after both connections have been dropped.
        client_ = QDBusConnection(QStringLiteral("none"));
        QDBusConnection::disconnectFromBus(QStringLiteral("bench-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("bench-manager"));
        daemon_.kill();
        daemon_.waitForFinished();
        setenv("PATH", oldPath_.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    bool ready() const { return client_.isConnected(); }
    QDBusConnection client() const { return client_; }
    std::filesystem::path folder() const { return folder_; }
    std::filesystem::path log() const { return folder_ / "calls.txt"; }
    // Reads the whole log on each call. Before the first command there is no file, and the count
    // is 0.
    std::size_t calls() const {
        std::ifstream input(log());
        return static_cast<std::size_t>(std::count(std::istreambuf_iterator<char>(input), {}, '\n'));
    }

private:
    std::filesystem::path folder_;
    std::string oldPath_;
    QProcess daemon_;
    QDBusConnection client_{QStringLiteral("none")};
};

NotificationRequest reminder(int index, Date fire) {
    NotificationRequest request;
    // The identifier depends on the index alone, so a later plan addresses the same 60 reminders
    // with new times.
    request.identifier = "kelvo-event-" + std::to_string(index);
    request.title = "生日";
    request.body = "还有 3 天";
    CalendarNotificationTrigger trigger;
    // The date is split in UTC and the trigger names UTC too, so the components mean the same
    // moment as fire.
    trigger.components = Calendar(CalendarIdentifier::gregorian, TimeZone::utc()).components(fire);
    trigger.components.era.reset();
    trigger.components.weekOfYear.reset();
    trigger.components.weekday.reset();
    trigger.components.isLeapMonth.reset();
    trigger.timeZoneIdentifier = TimeZone::utc().identifier();
    request.trigger = trigger;
    return request;
}

// A zone change with 60 reminders: each moves, so 60 units are stopped and 60 started. The
// longest stall is the longest the calling thread went without returning to its event loop,
// from the change itself until every unit is done. Target: under 50 ms.
void BM_ZoneChangeOfSixtyReminderUnits(benchmark::State& state) {
    ensureApplication();
    FakeUserManager manager;
    if (!manager.ready()) {
        state.SkipWithError("no dbus-daemon for a private bus");
        return;
    }
    // Declared after manager and before center: the center holds a pointer to the timers and the
    // timers use the manager's bus, so they must be destroyed in the reverse order.
    SystemdReminderTimers timers(manager.client(), QStringLiteral("/opt/kelvo/Kelvo"));
    FreedesktopNotificationCenter center(manager.folder() / "notifications.json",
                                         FreedesktopNotifier(QDBusConnection(QStringLiteral("none")), "com.kelvo.preview"),
                                         [] { return false; }, &timers);
    const Date base = Date::fromSecondsSince1970(4102444800);  // 2100-01-01
    // One reminder a day at the same hour. Index 2 with a shift of 3600 is base + 176400 seconds,
    // which is 2100-01-03 01:00 UTC.
    const auto plan = [&](double shift) {
        std::vector<NotificationRequest> requests;
        for (int index = 0; index < 60; ++index) requests.push_back(reminder(index, base.addingTimeInterval(index * 86400 + shift)));
        return requests;
    };
    // Turns the event loop until the log has the wanted number of lines and returns the longest
    // single turn in milliseconds. A turn stops taking new events after 5 ms, so a much longer one
    // means that a handler blocked. Reading the log happens outside the measured span.
    const auto waitForCalls = [&](std::size_t count) {
        double longest = 0;
        while (manager.calls() < count) {
            const auto start = Clock::now();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        return longest;
    };
    // The first plan has nothing to stop, so it gives 60 lines. Waiting for them keeps late ones
    // from being counted in the first round.
    center.changePendingRequests({}, plan(0));
    waitForCalls(60);
    double shift = 0;
    double longestStall = 0;
    for (auto _ : state) {
        // The shift grows by an hour each round, so every reminder differs from the plan before
        // it.
        shift += 3600;
        const std::size_t before = manager.calls();
        const auto start = Clock::now();
        center.changePendingRequests({}, plan(shift));
        double stall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // 60 stops and 60 starts make 120 new lines: with 60 lines before, the wait ends at 180.
        // The call itself and the turns after it compete for the longest stall.
        stall = std::max(stall, waitForCalls(before + 120));
        longestStall = std::max(longestStall, stall);
    }
    state.counters["longest_stall_ms"] = longestStall;
}
BENCHMARK(BM_ZoneChangeOfSixtyReminderUnits)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kelvo
