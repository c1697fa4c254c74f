/*
 * Checks which PrepareForShutdown signals the watch passes on, using one sender that owns logind's
 * name and one that does not. Both send over connections of their own on the session bus, which
 * the watch is given in place of the system bus. The two signals that must be ignored come first
 * and the real one last, with a spy listening throughout.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>

#include "KelvoPlatform/Desktop/ShutdownWatch.hpp"

namespace kelvo {
namespace {

// How long a signal that must not come is waited for; each such check takes this whole time when
// it passes.
constexpr int silenceMilliseconds = 500;

// A connection of its own that sends logind's shutdown signal; as the fake logind it owns
// org.freedesktop.login1, as an impostor nothing.
class ShutdownSignalSender {
public:
    ShutdownSignalSender(const QString& connectionName, bool ownsLogin1)
        : name_(connectionName), bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)) {
        // Without the name the sender can still emit the very same signal, so the owner of the
        // name is the one difference between the two.
        if (ownsLogin1) registered_ = bus_.registerService(QStringLiteral("org.freedesktop.login1"));
    }
    ~ShutdownSignalSender() { QDBusConnection::disconnectFromBus(name_); }

    bool ownsLogin1() const { return registered_; }

    void prepareForShutdown(bool goingDown) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForShutdown"));
        // The signal's one argument: true when the shutdown begins, false when it is called off.
        signal << goingDown;
        bus_.send(signal);
    }

private:
    QString name_;
    QDBusConnection bus_;
    bool registered_ = false;
};

TEST(ShutdownWatchTests, OnlyLogindAnnouncingTheShutdownCounts) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    ShutdownSignalSender logind(QStringLiteral("fake-logind-shutdown"), true);
    ShutdownSignalSender impostor(QStringLiteral("impostor-shutdown"), false);
    ASSERT_TRUE(logind.ownsLogin1());
    ShutdownWatch watch(QDBusConnection::sessionBus());
    QSignalSpy shuttingDown(&watch, &ShutdownWatch::shuttingDown);

    impostor.prepareForShutdown(true);
    EXPECT_FALSE(shuttingDown.wait(silenceMilliseconds)) << "a signal of that name from anyone else";
    logind.prepareForShutdown(false);
    EXPECT_FALSE(shuttingDown.wait(silenceMilliseconds)) << "a cancelled shutdown";

    logind.prepareForShutdown(true);
    ASSERT_TRUE(shuttingDown.wait());
    // The spy counts from its creation, so a total of one also covers the two ignored signals
    // before.
    EXPECT_EQ(shuttingDown.count(), 1);
}

}  // namespace
}  // namespace kelvo
