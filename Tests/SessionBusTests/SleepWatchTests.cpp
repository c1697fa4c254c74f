/*
 * Checks over a real session bus that a started clock ticks only when the owner of logind's name
 * reports that sleep has ended. Two senders on private connections emit the same signal, while the
 * clock's events listen on the shared session connection and a spy counts nowChanged. The cases
 * that must stay silent run first, so the one tick counted at the end belongs to the last signal.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>

#include "Kelvo/Services/Shell/AppClock.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoPlatform/SystemEvents/LinuxSystemEvents.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

// Silence can only be shown by waiting it out, so the two silent cases cost at least a second
// together.
constexpr int silenceMilliseconds = 500;

// A connection of its own on the session bus that sends logind's sleep signal; as the fake
// logind it owns org.freedesktop.login1, as an impostor it owns nothing.
class SleepSignalSender {
public:
    // The connection name must be unique in the process, because connectToBus hands back an
    // existing connection of the same name. Registration fails when another process owns the name,
    // which ownsLogin1() then reports.
    SleepSignalSender(const QString& connectionName, bool ownsLogin1)
        : name_(connectionName), bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)) {
        if (ownsLogin1) registered_ = bus_.registerService(QStringLiteral("org.freedesktop.login1"));
    }
    ~SleepSignalSender() { QDBusConnection::disconnectFromBus(name_); }

    bool isConnected() const { return bus_.isConnected(); }
    bool ownsLogin1() const { return registered_; }

    void prepareForSleep(bool sleeping) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
            QStringLiteral("PrepareForSleep"));
        // True announces that sleep is about to begin, false that it is over.
        signal << sleeping;
        bus_.send(signal);
    }

private:
    QString name_;
    QDBusConnection bus_;
    bool registered_ = false;
};

TEST(SleepWatchTests, OnlyLogindWakingUpTicksAStartedClock) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    SleepSignalSender logind(QStringLiteral("fake-logind"), true);
    SleepSignalSender impostor(QStringLiteral("impostor"), false);
    ASSERT_TRUE(logind.ownsLogin1());
    ASSERT_TRUE(impostor.isConnected());

    testing::TemporaryFolder folder;
    LinuxSystemEvents events(QString::fromStdString(folder.file("localtime").string()), QDBusConnection::sessionBus());
    const TimeZone zone = *TimeZone::named("Asia/Shanghai");
    TimeZone::ScopedSystemOverride systemZone(zone);
    const Clock::ScopedOverride wallClock(Date(800'000'000));
    UserDefaults defaults;
    AppClock clock(Date(800'000'000), zone, defaults, events);
    clock.start();
    // Attached after start(), so a signal emitted while starting is not counted.
    QSignalSpy ticks(&clock, &AppClock::nowChanged);

    impostor.prepareForSleep(false);
    EXPECT_FALSE(ticks.wait(silenceMilliseconds)) << "a signal of that name from anyone else";
    logind.prepareForSleep(true);
    EXPECT_FALSE(ticks.wait(silenceMilliseconds)) << "going to sleep is not waking";

    logind.prepareForSleep(false);
    ASSERT_TRUE(ticks.wait());
    EXPECT_EQ(ticks.count(), 1);
}

}  // namespace
}  // namespace kelvo
